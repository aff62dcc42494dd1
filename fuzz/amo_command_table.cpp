// The command table: the offset of a command's record and the keyed texts inside it.
#include "ccl/command_table.h"
#include "fuzz_ccl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_runtime();
  fuzz_write_amo("ctable.amo", data, size);
  for (int command : {0, 1, 2, 7, 100, 0x1FFF}) {
    if (ccl_ctable_entry(command) >= 0) command_text_by_key('t', 'x');
  }
  ccl_reset_subsystem();
  return 0;
}
