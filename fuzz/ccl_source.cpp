// ccl's sources: commands, descriptors, constants, variables and procedure bodies, built
// into the definition, code and command-table files as the build does.
#include <cstdio>

#include "ccl/ccl_runtime.h"
#include "definition_build.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  ccl_reset_subsystem();
  fuzz_write("public/ccl/fuzz.ccl", data, size);
  const std::string root = fuzz_folder() + "/public";
  const char* argv[] = {"ccl", "-a", "ke", "-r", root.c_str()};
  run_ccl_tool(5, argv);
  ccl_reset_subsystem();
  return 0;
}
