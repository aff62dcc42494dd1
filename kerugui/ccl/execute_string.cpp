#include "ccl/execute_string.h"

#include "base/base.h"
#include "ccl/ccl_runtime.h"
#include "ccl/compiled_calls.h"
#include "ccl/runtime_host.h"

namespace {

int execute(const char* text, const ccl_compiled_text* compiled, int mask, ccl_code_gate gate) {
  if (ccl_run_nesting == 0) ccl_shown_type = 0;
  ++ccl_run_nesting;
  prompted_argument_count = -1;
  if (ccl_dialog_mode > 0) ccl_dialog_mode = 0;
  const int saved_filter = ccl_change_filter;
  ccl_change_filter = mask < 0 ? 0 : mask;
  if (ccl_host.set_cursor_busy) ccl_host.set_cursor_busy(1);
  int status = 0;
  if (ccl_compile_depth < 2) {
    // The line reports its own failure and leaves ccl_error at status_cancelled.
    const int line = ccl_compile_line(text, gate, compiled);
    if (line != 0) status = line == ccl_status_refused ? line : ccl_error;
  } else {
    ccl_operand result;
    const int depth = ccl_call_depth;
    status = ccl_compile_and_run(3, text, result, mask < 0 ? -mask : 0, gate, compiled);
    if (status != 0 && status != ccl_status_refused) {
      // A failed run stops inside the calls it made; only a top-level line resets their
      // count, so a caller that runs many lines would run out of nesting.
      ccl_call_depth = depth;
      if (status != status_cancelled) {
        ccl_error = status;
        amo_report_error(status);
      }
      // The caller is C code in the middle of its own work: it sees only status_cancelled and stops.
      ccl_error = 0;
      status = status_cancelled;
    }
  }
  ccl_change_filter = saved_filter;
  --ccl_run_nesting;
  return status;
}

}  // namespace

int ccl_execute_string(const char* text, int mask, ccl_code_gate gate) { return execute(text, nullptr, mask, gate); }

int ccl_execute_code(const ccl_compiled_text& code, int mask, ccl_code_gate gate) {
  return execute("", &code, mask, gate);
}
