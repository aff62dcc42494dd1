// The definition file: header, version text and every table behind it. Once loaded, calls
// of the commands and procedures of the project's test sources are compiled (not run),
// which reads their rows and argument lists.
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/definitions.h"
#include "fuzz_ccl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_runtime();
  fuzz_write_amo("rtdefs.amo", data, size);
  if (ccl_load_definitions(0) == 0) {
    ccl_install_call_machinery();
    for (const char* line : {"show 1 2", "a = twice(3)", "paint red", "guarded", "b = sum_to(4)", "paint_red"}) {
      ccl_reset_interpreter();
      ccl_begin_compile(line, 0, ccl_compile_area);
      ccl_compile_text(false);
    }
  }
  ccl_reset_subsystem();
  return 0;
}
