// The preference file: every preference read from the INI file.
#include "fuzz_files.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_write("keru.ini", data, size);
  reset_lens_database();
  pref_store_layout();
  read_preferences(path.c_str());
  reset_lens_database();
  return 0;
}
