#pragma once
// The glass catalogs as the program loads them at start-up, from the scratch folder's
// public and private folders, every glass record read once, and a record that does not read
// whole taken as its line stands, as a rewrite of the private catalog keeps it.

#include <string>

#include "fuzz_files.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"
#include "base/program_folders.h"

inline void fuzz_read_glass_catalogs() {
  static const std::string public_root = fuzz_folder() + "/public";
  static const std::string private_root = fuzz_folder() + "/private";
  reset_lens_database();
  pref_store_layout();
  reset_glass_subsystem();
  public_directory = public_root;
  private_directory = private_root;
  load_glass_catalogs();
  for (int c = 0; c < num_glass_catalogs; ++c) {
    const glass_catalog& catalog = glass_catalogs[static_cast<std::size_t>(c)];
    for (int k = 0; k < catalog.count && k < static_cast<int>(catalog.entries.size()); ++k) {
      glass_table_entry record;
      const int32_t offset = catalog.entries[static_cast<std::size_t>(k)].line_offset;
      if (!Cread_glc(offset, c, record)) catalog_line_as_stored(offset, c);
    }
  }
  reset_glass_subsystem();
  reset_lens_database();
}
