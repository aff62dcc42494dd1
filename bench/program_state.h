// The run time, the lens database with the public glass catalogs and the lens-entry
// commands brought up as the program brings them up, in a private folder of its own, so
// that a benchmark can type its lens. The caller installs further built-ins.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ccl/ccl_runtime.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "lens/lens_services.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lensentry/lens_entry.h"

inline std::string& bench_private_folder() {
  static std::string folder;
  return folder;
}

inline bool bring_up_program_state() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/keru_bench_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  bench_private_folder() = pattern;
  fs::create_directories(fs::path(pattern) / "bin" / "glc");
  ccl_reset_subsystem();
  reset_lens_database();
  reset_glass_subsystem();
  ccl_host.root_directory = std::string(KERU_BIN_DIR) + "/public";
  ccl_host.private_directory = bench_private_folder();
  ccl_host.message_box = [](const char*, const char*) { return 0; };
  if (ccl_load_definitions(0) != 0) return false;
  lens_services.public_directory = [] { return KERU_BIN_DIR "/public"; };
  lens_services.private_directory = [] { return bench_private_folder().c_str(); };
  if (pref_store_layout() != 0) return false;
  read_preferences((fs::path(pattern) / "absent.ini").c_str());
  if (alloc_lens() != 0 || alloc_work_matrices() != 0) return false;
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
  load_glass_catalogs();
  register_lensentry_builtins();
  return true;
}

// The private folder removed at the end of the run.
inline void remove_program_state_folder() {
  if (!bench_private_folder().empty()) std::filesystem::remove_all(bench_private_folder());
}
