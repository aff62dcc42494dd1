// The list file: its name index and every list record it points at.
#include "ccl/choice_lists.h"
#include "fuzz_ccl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_runtime();
  fuzz_write_amo("alists.amo", data, size);
  if (ccl_open_lists(0) == 0) {
    for (int n = 0; n < ccl_list_count && n < 64; ++n) ccl_load_list(n);
  }
  ccl_reset_subsystem();
  return 0;
}
