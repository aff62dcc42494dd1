// cli's sources: lists, menus and the palettes they name, built into the list file.
#include <cstdio>

#include "fuzz_files.h"
#include "list_build.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  fuzz_write("public/ccl/a_list_fuzz.ccl", data, size);
  const std::string root = fuzz_folder() + "/public";
  const char* argv[] = {"cli", "-a", "ke", "-r", root.c_str()};
  run_cli_tool(5, argv);
  return 0;
}
