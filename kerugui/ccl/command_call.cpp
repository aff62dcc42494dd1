// Calls of built-in commands: availability, arguments marshalled into the value stack,
// dispatch through the slot table, the hook procedure, the typed result and the write-back
// of variables passed by reference.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "ccl/argument_choices.h"
#include "ccl/argument_values.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_flags.h"
#include "ccl/command_table.h"
#include "ccl/definitions.h"
#include "ccl/messages.h"
#include "ccl/pcode_eval.h"
#include "ccl/runtime_host.h"
#include "ccl/support_ops.h"
#include "ccl/text_arguments.h"

void (*ccl_call_observer)(int id) = nullptr;
bool (*ccl_skipped_call)(int id) = nullptr;
int (*ccl_arguments_refused)(int id) = nullptr;

namespace {

constexpr int status_bad_call = -2;
constexpr int status_result_type = -15;

bool command_hook_running = false;

int run_hook(int status, bool& flag) {
  if (status == 0 || flag || ccl_hook_procedure[0] == '\0' || !ccl_calls.execute_string) return status;
  flag = true;
  ccl_hook_status = status;
  ccl_calls.execute_string(ccl_hook_procedure.data(), 0);
  flag = false;
  return ccl_hook_status;
}

// One dialog at a time: a dialog form asked for while one is shown runs as typed.
bool dialog_window_open() { return ccl_host.dialog_shown && ccl_host.dialog_shown(); }

// The dialog form when one is wanted and possible, else the C slot; then the hook.
int dispatch(int n) {
  if (ccl_call_observer) ccl_call_observer(n);
  const ccl_command_row& row = ccl_command_rows[n];
  ccl_command = n;
  const bool dialog_wanted = ccl_dialog_mode > 0 || (ccl_dialog_mode == 0 && ccl_dialog_once == 1);
  int status = 0;
  if (dialog_wanted && row.dialog_slot >= 0 && row.dialog_slot < ccl_builtin_slot_count &&
      ccl_builtin_table[row.dialog_slot] && ccl_ctable_entry(n) >= 0 && !dialog_window_open()) {
    ccl_dialog_once = 0;
    ccl_dialog_mode = -1;
    status = ccl_builtin_table[row.dialog_slot]();
    if (status != 0) ccl_dialog_mode = 0;
  } else {
    ccl_dialog_once = 0;
    if (row.builtin_slot >= 0) {
      if (row.builtin_slot >= ccl_builtin_slot_count || !ccl_builtin_table[row.builtin_slot]) return status_bad_call;
      ++ccl_builtin_nesting;
      status = ccl_builtin_table[row.builtin_slot]();
      --ccl_builtin_nesting;
    }
  }
  return run_hook(status, command_hook_running);
}

// A text that matched no choice may wait for the next argument when the descriptor allows
// it and that argument was left empty: this one then takes its silent default.
int carry_over(int status, const ccl_arg_descriptor* d, int i, int count, int settled, char* buffer, ccl_value& v,
               std::string& carried) {
  const bool unmatched = status == status_no_choice || status == status_empty_list;
  if (!unmatched || !d || !(d->flags & 4) || i + 1 >= count || (settled & (1 << (i + 1))) ||
      *ccl_pc != ccl_pc_end_expression) {
    return status;
  }
  carried = ccl_field_buffer.data();
  ccl_prompt_mode = -2;
  return ccl_obtain_argument(d, buffer, v);
}

void write_back(const ccl_value& v, unsigned char* address) {
  switch (v.type) {
    case ccl_type_double: std::memcpy(address, &v.value.d, 8); break;
    case ccl_type_char: *address = v.value.c; break;
    default: std::memcpy(address, &v.value.i, 4); break;
  }
}

}  // namespace

int ccl_call_command(int n, ccl_operand& result) {
  ccl_current_call = n;
  if (n < 0 || n >= static_cast<int>(ccl_command_rows.size())) return status_bad_call;
  const ccl_command_row& row = ccl_command_rows[n];
  ccl_call_ids[ccl_call_depth] = n;
  if (ccl_call_depth + 1 >= ccl_max_call_depth + 1) return status_too_deep;
  ++ccl_call_depth;
  const bool skipped = ccl_skipped_call && ccl_skipped_call(n);
  if (!skipped && row.rule < ccl_no_rule && ccl_check_rule(row.rule) != 0) {
    const int refusal = ccl_rule_refusal(row.rule);
    if (refusal != 0) return refusal;
  }
  if (row.change_bits != 0) ccl_change_mask |= row.change_bits & ccl_change_filter;

  const int entry_value_top = ccl_value_top;
  const int entry_string_top = ccl_string_top;
  auto restore_tops = [&] {
    ccl_value_top = entry_value_top;
    ccl_string_top = entry_string_top;
  };
  std::array<ccl_value*, ccl_max_arguments> args{};
  std::vector<std::pair<int, unsigned char*>> references;
  const bool free_count = ccl_free_arguments(row.arg_count, row.first_descriptor);
  const int count = free_count ? ccl_max_arguments : row.arg_count;
  int settled = 0;
  int nargs = 0;
  std::string carried;
  for (int i = 0; i < count; ++i) {
    ccl_given_mask = 0;
    ccl_command = n;
    ccl_arg_index = i;
    if (!ccl_fits(ccl_pc, 1, ccl_code_end)) {
      restore_tops();
      return ccl_status_bad_code;
    }
    int lead = *ccl_pc;
    if (free_count && lead == ccl_pc_end_expression) {
      ++ccl_pc;
      break;
    }
    const int index = ccl_descriptor_word(row.first_descriptor, row.arg_count, i) & 0x3FFF;
    ccl_descriptor_index = index;
    const ccl_arg_descriptor* d = nullptr;
    if (index >= 2 && index < static_cast<int>(ccl_arg_descriptors.size())) {
      d = &ccl_arg_descriptors[index];
      if ((settled & (1 << i)) && (lead == ccl_pc_arg_prompt || lead == ccl_pc_end_expression))
        lead = ccl_pc_arg_omitted;
    }
    ccl_descriptor = d;
    if (ccl_value_top >= ccl_value_stack_size || ccl_string_top >= ccl_string_stack_size) {
      restore_tops();
      return status_no_room;
    }
    ccl_value& v = ccl_value_stack[ccl_value_top++];
    v = ccl_value{};
    args[i] = &v;
    nargs = ccl_nargs = i + 1;
    char* buffer = ccl_string_stack[ccl_string_top].data();
    const bool is_expression = lead != ccl_pc_end_expression && lead != ccl_pc_arg_prompt &&
                               lead != ccl_pc_arg_omitted && lead != ccl_pc_reference;
    if (!is_expression) ++ccl_string_top;
    int status = 0;
    bool text_in_buffer = true;
    if (lead == ccl_pc_end_expression && d && !carried.empty()) {
      // A text that matched no choice of the previous argument tries this one's.
      ++ccl_pc;
      const std::string text = std::move(carried);
      carried.clear();
      status = ccl_match_text_argument(d, text.c_str(), buffer, v);
      status = carry_over(status, d, i, count, settled, buffer, v, carried);
    } else if (lead == ccl_pc_end_expression || lead == ccl_pc_arg_prompt || lead == ccl_pc_arg_omitted) {
      ++ccl_pc;
      if (skipped) {
        // Nothing is asked for a call that does not run.
      } else if (!d) {
        status = status_cancelled;
      } else {
        if (lead != ccl_pc_arg_omitted) status = ccl_load_descriptor_list(d);
        if (status == 0) {
          ccl_prompt_mode = lead == ccl_pc_arg_prompt ? 1 : (lead == ccl_pc_arg_omitted ? -1 : 0);
          status = ccl_obtain_argument(d, buffer, v);
        }
      }
      text_in_buffer = v.dim1 != 0;
    } else if (lead == ccl_pc_reference) {
      unsigned char* scalar = nullptr;
      status = ccl_read_reference_argument(d, buffer, v, scalar, text_in_buffer);
      if (status == 0 && scalar) references.emplace_back(i, scalar);
      ++ccl_pc;
      status = carry_over(status, d, i, count, settled, buffer, v, carried);
    } else {
      ccl_operand x;
      status = ccl_eval_binary(x, 0);
      if (status == 0) status = ccl_store_argument(d, x, v);
      ++ccl_pc;
    }
    if (!is_expression && !text_in_buffer) --ccl_string_top;
    if (status != 0) {
      restore_tops();
      return status;
    }
    if (lead != ccl_pc_arg_omitted) settled |= ccl_given_mask;
  }

  ccl_args = args.data();
  ccl_current_call = -1;
  ccl_arg_index = -1;
  ccl_nargs = nargs;
  int status;
  if (skipped) {
    ccl_return_value = {};
    ccl_return_type = row.kind & 3;
    status = 0;
  } else if (n == ccl_help_command) {
    status = ccl_show_help_topic(nargs > 0 && args[0] ? args[0]->value.i : 0, 0);
    if (status == 0) status = ccl_error;
  } else if (!ccl_arguments_refused || (status = ccl_arguments_refused(n)) == 0) {
    status = dispatch(n);
  }
  ccl_error = status;
  ccl_command = n;
  if (status != 0) {
    restore_tops();
    return status;
  }
  const int type = row.kind & 3;
  if (ccl_return_type != type) {
    status = ccl_return_type != 0 ? status_result_type : status_no_result;
    ccl_return_type = 0;
    restore_tops();
    ccl_error = status;
    return status;
  }
  // The result is made whole here: a command without one leaves nothing, not the bits of
  // whatever the caller's operand held before.
  result = ccl_operand{};
  if (type == ccl_type_double) {
    result.value.d = ccl_return_value.d;
    result.type = ccl_type_double;
  } else if (type == ccl_type_int) {
    result.value.i = ccl_return_value.i;
    result.type = ccl_type_int;
  } else if (type == ccl_type_char) {
    result.value.i = static_cast<signed char>(ccl_return_value.c);
    result.type = ccl_type_int;
  }
  ccl_return_type = 0;
  restore_tops();
  for (auto it = references.rbegin(); it != references.rend(); ++it) write_back(*args[it->first], it->second);
  if (ccl_current_function >= 0) ccl_command = ccl_function_id + ccl_current_function;
  else if (ccl_current_function == -1) ccl_command = -1;
  --ccl_call_depth;
  return 0;
}

int ccl_run_command(int n) {
  if (n < 0 || n >= static_cast<int>(ccl_command_rows.size())) return status_bad_call;
  return dispatch(n);
}

void ccl_install_call_machinery() {
  ccl_calls.command = &ccl_call_command;
  ccl_calls.function = &ccl_call_function;
  ccl_calls.execute_string = [](const char* text, int) {
    ccl_operand result;
    return ccl_compile_and_run(1, text, result, 0);
  };
}

void ccl_reset_call_machinery() {
  ccl_reset_builtin_table();
  ccl_prompt_function = nullptr;
  ccl_list_source_running = 0;
  ccl_list_from_command = 0;
  command_hook_running = false;
}
