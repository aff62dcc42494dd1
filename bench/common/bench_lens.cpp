#include "bench_lens.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ccl/ccl_runtime.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "drawing/drawing.h"
#include "lensentry/entry_links.h"
#include "lensentry/lens_entry.h"
#include "lensfiles/lens_files.h"
#include "optimize/optimize.h"
#include "base/program_folders.h"
#include "base/report_sink.h"

namespace fs = std::filesystem;

namespace {
std::string private_root;
}

bool bring_up_lens_database(const char* tag) {
  ccl_reset_subsystem();
  reset_lens_database();
  reset_glass_subsystem();
  std::string pattern = std::string("/tmp/keru_") + tag + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  private_root = pattern;
  fs::create_directories(fs::path(private_root) / "bin" / "glc");
  public_directory = std::string(KERU_BIN_DIR) + "/public";
  private_directory = private_root;
  drop_text_boxes();
  if (ccl_load_definitions(0) != 0) return false;
  if (pref_store_layout() != 0) return false;
  read_preferences((fs::path(private_root) / "absent.ini").c_str());
  if (alloc_lens() != 0 || alloc_work_matrices() != 0) return false;
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
  load_glass_catalogs();
  register_lensentry_builtins();
  // Lens entry's links upward, as the optimizer, the drawing and the lens files set them at start-up.
  install_optimize_entry_links();
  install_drawing_entry_links();
  install_lensfiles_entry_links();
  drop_replaced_lenses_unasked();
  return true;
}

void drop_replaced_lenses_unasked() {
  entry_links().confirm_lens_replaced = [] { return 0; };
}

bool type_lens(std::initializer_list<const char*> lines) {
  for (const char* line : lines)
    if (ccl_compile_line(line) != 0) return false;
  return lens_setup() == 0;
}

int run_lens_benchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  benchmark::Initialize(&argc, argv);
  if (reporter) benchmark::RunSpecifiedBenchmarks(reporter);
  else benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!private_root.empty()) fs::remove_all(private_root);
  return 0;
}

bool type_catalog_triplet() {
  return type_lens({"LEN NEW \"triplet\"",
                    "FNO 4.5",
                    "ANG 20",
                    "WV 0.58756",
                    "NXT",
                    "GLA SK16",
                    "RD 21.48",
                    "TH 2",
                    "NXT",
                    "RD -124.1",
                    "TH 5.26",
                    "NXT",
                    "GLA F2",
                    "RD -19.1",
                    "TH 1.25",
                    "NXT",
                    "RD 22",
                    "TH 4.69",
                    "AST",
                    "NXT",
                    "GLA SK16",
                    "RD 328.9",
                    "TH 2.25",
                    "NXT",
                    "RD -16.7",
                    "TH 43",
                    "NXT",
                    "END",
                    "SDPC Off"});
}
