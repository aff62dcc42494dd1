// Speed of the command-line compiler: compiling a typical line, and compiling and running
// a line with a loop.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "ccl/amo_writers.h"
#include "ccl/ccl_runtime.h"
#include "base/program_folders.h"

namespace {

const char* const loop_line = "for (a = 0; a < 100; a++) { if (a % 3 == 0) b += a * 2; else b = b - 1; }";

// Definitions with two permanent integers a and b and the empty command.
std::string load_small_language() {
  ccl_reset_subsystem();
  char pattern[] = "/tmp/keru_ccl_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  public_directory = folder;
  private_directory = folder + "/private";
  amo_definition_content c;
  ccl_command_row empty;
  empty.builtin_slot = 268;
  c.commands = {empty};
  c.names = {{"_", 0}};
  c.globals = {{"a", 0 | 0x11 << 16}, {"b", 1 | 0x11 << 16}};
  c.variable_area.assign(8, 0);
  c.variable_offsets = {0, 4};
  amo_write_file(folder + "/bin/amo/kertdefs.amo",
                 amo_definition_bytes(c, ccl_host.build_number, ccl_host.version_text));
  amo_write_file(folder + "/bin/amo/kealists.amo",
                 amo_list_file_bytes({{"l", false, true, {{"a", "A"}}}}, 0, ccl_host.build_number));
  return folder;
}

void BM_CompileLine(benchmark::State& state) {
  const std::string folder = load_small_language();
  if (ccl_load_definitions(0) != 0) state.SkipWithError("definitions did not load");
  for (auto _ : state) {
    ccl_reset_interpreter();
    ccl_begin_compile(loop_line, 0, ccl_compile_area);
    benchmark::DoNotOptimize(ccl_compile_text(false));
    ccl_resolve_fixups();
  }
  ccl_reset_subsystem();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompileLine);

void BM_CompileAndRunLoopLine(benchmark::State& state) {
  const std::string folder = load_small_language();
  if (ccl_load_definitions(0) != 0) state.SkipWithError("definitions did not load");
  for (auto _ : state) benchmark::DoNotOptimize(ccl_compile_line(loop_line));
  ccl_reset_subsystem();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompileAndRunLoopLine);

}  // namespace
