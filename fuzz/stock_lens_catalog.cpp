// Stock-lens catalogs: each input holds the index, vendor and record files, separated by
// lines of "@@"; the catalog is loaded, listed under every type and sort key, and every
// record is read, split and given its vendor.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "lensfiles/stock_lens_catalog.h"
#include "base/program_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool started = [] {
    public_directory = fuzz_folder();
    return true;
  }();
  (void)started;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? input.find("\n@@\n", from) : std::string::npos;
    parts[i] = input.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? input.size() : end + 4;
  }
  unload_lens_catalog();
  fuzz_write("bin/lmo/f.dir", parts[0]);
  fuzz_write("bin/lmo/f.nam", parts[1]);
  fuzz_write("bin/lmo/f.dat", parts[2]);
  if (open_lens_catalog("f") != 0) return 0;
  for (int type = 1; type <= 3; ++type)
    for (const int key : {sort_by_part, sort_by_focal_length, sort_by_diameter}) {
      lens_catalog.type_selection = type;
      lens_catalog.sort_key = key;
      rebuild_catalog_list();
      catalog_list_rows();
    }
  std::string record;
  for (std::size_t i = 0; i < lens_catalog.entries.size(); ++i) {
    if (read_catalog_record(static_cast<int>(i), record)) catalog_record_items(record);
    vendor_text(lens_catalog.entries[i].part_name);
  }
  return 0;
}
