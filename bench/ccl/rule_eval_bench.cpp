// Cost of a real flag change: every availability rule (255 of them) is evaluated again.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "base/program_flags.h"
#include "ccl/amo_writers.h"
#include "ccl/ccl_runtime.h"
#include "base/program_folders.h"

namespace {

void BM_FlagChangeWith255Rules(benchmark::State& state) {
  ccl_reset_subsystem();
  char pattern[] = "/tmp/keru_ccl_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  public_directory = folder;
  private_directory = folder + "/private";
  amo_definition_content c;
  for (int r = 0; r < 255; ++r) {
    const auto a = static_cast<unsigned char>(1 + r % 100);
    const auto b = static_cast<unsigned char>(1 + (r * 7) % 100);
    c.rules.push_back(amo_rule_bytes(0, {'~', a, 'z', '|', b, 'y', static_cast<unsigned char>(a + 1), '|'}));
  }
  amo_write_file(folder + "/bin/amo/kertdefs.amo",
                 amo_definition_bytes(c, ccl_host.build_number, ccl_host.version_text));
  amo_write_file(folder + "/bin/amo/kealists.amo",
                 amo_list_file_bytes({{"l", false, true, {{"a", "A"}}}}, 0, ccl_host.build_number));
  if (ccl_load_definitions(0) != 0) state.SkipWithError("definitions did not load");
  for (auto _ : state) {
    ccl_flag_set(flag_graphics_has_picture);
    ccl_flag_clear(flag_graphics_has_picture);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  ccl_reset_subsystem();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlagChangeWith255Rules);

}  // namespace
