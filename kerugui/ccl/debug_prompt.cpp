// The debugger's prompt (slot 31): while the debug switch is on, the lines typed at it run
// inside the procedure that called it, which sees its own arguments and locals by name.
// An empty line, or Esc, lets the procedure go on.

#include <string>

#include "base/base.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/choice_lists.h"
#include "ccl/ccl_compiler.h"
#include "ccl/code_files.h"
#include "ccl/format_argument.h"
#include "ccl/general_builtins.h"
#include "ccl/messages.h"
#include "ccl/print_compose.h"
#include "ccl/runtime_host.h"

namespace {

constexpr int slot_debug_prompt = 31;
constexpr int message_debug_prompt = -47;
// The answer may be empty, which ends the prompt; it is a command line, quotes and all.
constexpr int question_flags = 8 | ccl_prompt_whole_line;

bool main_loop_runs() { return ccl_host.main_loop_running && ccl_host.main_loop_running(); }

// The call's own arguments composed as printf composes them, else the standard prompt.
std::string debug_prompt_text() {
  format_source format;
  std::string text;
  if (ccl_nargs > 0 && read_format_argument(0, format)) {
    const composed_text composed = compose_print(format.text, 1, print_buffer_size - 1);
    if (composed.status == 0) text = composed.text;
  }
  return text.empty() ? msg_text(message_debug_prompt) : text;
}

// One typed line run in the calling procedure's frame, with its names. A run that fails
// stops inside the calls it made: their count goes back to the procedure's, whose names the
// next line is compiled with.
int run_debug_line(const std::string& line) {
  ccl_operand result{};
  const bool kept = ccl_compile_locals;
  const int depth = ccl_call_depth;
  ccl_compile_locals = true;
  const int status = ccl_compile_and_run(3, line.c_str(), result, 0);
  ccl_compile_locals = kept;
  ccl_call_depth = depth;
  return status;
}

int ccl_read_execute_loop() {
  const bool debug = ccl_host.debug_mode && ccl_host.debug_mode();
  if (!debug || (ccl_host.sheet_open && ccl_host.sheet_open())) return 0;
  prompted_argument_count = -1;
  const std::string prompt = debug_prompt_text();
  int result = 0;
  while (ccl_host.debug_mode()) {
    ccl_load_debug_names(0);
    ccl_list_count = 0;
    std::string line;
    result = ccl_prompt_function ? ccl_prompt_function(prompt.c_str(), nullptr, line, question_flags)
                                 : status_cancelled;
    if (result != 0 || line.empty()) break;
    result = run_debug_line(line);
    if (result == 0) continue;
    // A line that did not compile has been reported already.
    if (result != status_cancelled) amo_report_error(result);
    if (!main_loop_runs()) {
      ccl_load_debug_names(1);
      return result;
    }
    // A line that did not compile ends the prompt; a failed run leaves it open.
    if (result == status_cancelled) break;
  }
  if (main_loop_runs() && ccl_host.clear_question_lines) ccl_host.clear_question_lines();
  ccl_load_debug_names(1);
  return result;
}

}  // namespace

void register_debug_prompt() { ccl_builtin_table[slot_debug_prompt] = &ccl_read_execute_loop; }
