#pragma once
// The run time as a fuzz target starts it for each input: fresh state, public and private
// folders inside the scratch folder, reports swallowed.

#include "ccl/ccl_runtime.h"
#include "fuzz_files.h"
#include "lens/lens_items.h"
#include "base/program_folders.h"
#include "base/report_sink.h"

inline void fuzz_start_runtime() {
  ccl_reset_subsystem();
  init_item_table();
  public_directory = fuzz_folder() + "/public";
  private_directory = fuzz_folder() + "/private";
  drop_text_boxes();
}

// Writes the bytes as the public .amo file of that name (prefix added).
inline void fuzz_write_amo(const std::string& name, const uint8_t* data, std::size_t size) {
  fuzz_write("public/bin/amo/" + ccl_host.app_prefix + name, data, size);
}
