// The run time's message file: the count, the index entries and the texts they point at.
#include "ccl/messages.h"
#include "fuzz_ccl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_runtime();
  fuzz_write_amo("rtmsgs.amo", data, size);
  if (amo_load_messages() == 0) {
    for (int number : {-4000, -3999, -8, -7, -6, -1, 0, 1, 500}) {
      ccl_error_subject = "subject";
      amo_report_error(number);
    }
  }
  ccl_reset_subsystem();
  return 0;
}
