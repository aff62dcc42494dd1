// A 300-surface lens (glass, radius, thickness, aperture, conic and decentre on every
// surface) written and read as a lens file, beside what each must at least cost: writing
// beside the checksum-only pass over the same rows (within 2x), reading beside running the
// same lines from memory, each compiled once (no slower: the reader runs the code its check
// compiled, and a row that repeats is compiled once per file). The surface capacity is raised
// to 300 here only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_flags.h"
#include "bench_lens.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_runtime.h"
#include "ccl/execute_string.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_writer.h"

namespace {

constexpr int surfaces = 300;

std::string lens_path() { return (std::filesystem::temp_directory_path() / "keru_bench_300.len").string(); }

bool type_line(const std::string& line) { return ccl_compile_line(line.c_str()) == 0; }

bool bring_up() {
  if (!bring_up_lens_database("lens_file_bench")) return false;
  register_lensfiles_builtins();
  drop_replaced_lenses_unasked();
  free_lens();
  set_pref_int(pref_max_surfaces, surfaces);
  if (alloc_lens() != 0 || alloc_work_matrices() != 0) return false;
  reset_new_lens_data();
  update_item_dimensions();
  set_pref_bool(pref_output_enabled, ccl_off);
  if (!type_line("LEN NEW \"three hundred\"") || !type_line("EBR 5")) return false;
  char line[64];
  for (int s = 1; s < surfaces - 1; ++s) {
    const bool glass = s % 2 == 1;
    std::snprintf(line, sizeof line, "RD %.3f", (glass ? 1 : -1) * (200.0 + s));
    if (!type_line("NXT") || (glass && !type_line("GLA N-BK7")) || !type_line(line)) return false;
    std::snprintf(line, sizeof line, "TH %.3f", glass ? 3.0 : 0.5);
    if (!type_line(line) || !type_line("AP 12") || !type_line("CC -0.25")) return false;
    std::snprintf(line, sizeof line, "DCY %.4f", 0.001 * (s % 7));
    if (!type_line(line)) return false;
  }
  if (!type_line("NXT") || !type_line("END") || lens_setup() != 0 || image_surface != surfaces - 1) return false;
  // The file must read back into the same lens, or the timings compare nothing.
  const std::string written = lens_file_text(nullptr);
  if (write_lens_to_path(lens_path(), nullptr) != 0 || open_lens_input(lens_path()) != 0 || read_lens_file() != 0)
    return false;
  return lens_file_text(nullptr) == written;
}

void write_file(benchmark::State& state) {
  for (auto _ : state)
    if (write_lens_to_path(lens_path(), nullptr) != 0) state.SkipWithError("write");
}
BENCHMARK(write_file)->Unit(benchmark::kMillisecond);

void checksum_only_pass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lens_checksum_pass());
}
BENCHMARK(checksum_only_pass)->Unit(benchmark::kMillisecond);

void read_file(benchmark::State& state) {
  for (auto _ : state) {
    if (open_lens_input(lens_path()) != 0 || read_lens_file() != 0) state.SkipWithError("read");
  }
}
BENCHMARK(read_file)->Unit(benchmark::kMillisecond);

// The file's lines from memory, run as the reader runs them: no output, setup held off until
// the end.
void lines_from_memory(benchmark::State& state) {
  std::istringstream text(lens_file_text(nullptr));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (line.rfind("//", 0) != 0) lines.push_back(line);
  for (auto _ : state) {
    set_pref_bool(pref_output_enabled, ccl_off);
    ccl_flag_set(flag_setup_suspended);
    for (const std::string& line : lines) ccl_execute_string(line.c_str(), 0);
    ccl_flag_clear(flag_setup_suspended);
    set_pref_bool(pref_output_enabled, ccl_on);
    lens_setup();
  }
}
BENCHMARK(lines_from_memory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bring_up()) {
    std::fprintf(stderr, "lens_file_bench: the 300-surface lens could not be set up\n");
    return 1;
  }
  const int status = run_lens_benchmarks(argc, argv);
  std::remove(lens_path().c_str());
  return status;
}
