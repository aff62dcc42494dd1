#include "ccl/ccl_values.h"

#include <cctype>
#include <cstring>

#include "ccl/app_variables.h"
#include "ccl/runtime_host.h"

std::array<ccl_value, ccl_value_stack_size> ccl_value_stack{};
int ccl_value_top = 0;
std::array<std::array<char, ccl_string_buffer_size>, ccl_string_stack_size> ccl_string_stack{};
int ccl_string_top = 0;

std::array<ccl_value, ccl_scratch_count> ccl_scratch_args{};
std::array<ccl_value*, ccl_scratch_count> ccl_scratch_arg_pointers{};

std::array<int, ccl_max_call_depth + 1> ccl_call_ids{};
int ccl_call_depth = 0;

std::vector<unsigned char*> ccl_locals;
int ccl_local_slot_count = 0;
std::vector<unsigned char> ccl_local_stack;
int ccl_local_stack_size = 0;
int ccl_local_top = 0;
int16_t ccl_frame_base = 0;
int16_t ccl_locals_used = 0;
std::vector<const unsigned char*> ccl_local_ends;

std::vector<unsigned char> ccl_code_buffer;
int ccl_code_size = 0;
int ccl_code_load_top = ccl_compile_area;
const unsigned char* ccl_code_base = nullptr;
const unsigned char* ccl_code_end = nullptr;
const unsigned char* ccl_pc = nullptr;
std::array<const unsigned char*, ccl_max_text_levels + 1> ccl_text_bases{};
int ccl_current_function = -1;

int ccl_command = -1;
ccl_value** ccl_args = nullptr;
int ccl_nargs = 0;
ccl_raw_value ccl_return_value{};
int16_t ccl_return_type = 0;
int ccl_error = 0;
int ccl_current_call = -1;
int ccl_arg_index = -1;
const ccl_arg_descriptor* ccl_descriptor = nullptr;
int ccl_descriptor_index = 0;
int ccl_given_mask = 0;
int ccl_change_mask = 0;
int ccl_change_filter = 0;
int ccl_run_nesting = 0;
int ccl_builtin_nesting = 0;
int ccl_dialog_mode = 0;
unsigned char ccl_dialog_once = 0;
std::array<char, 48> ccl_hook_procedure{};
int ccl_hook_status = 0;
ccl_raw_value ccl_shown_value{};
int16_t ccl_shown_type = 0;
unsigned char ccl_show_suppressed = 0;
int ccl_prompt_mode = 0;
int ccl_help_command = -1;
std::array<std::array<char, 3>, 6> ccl_context_stack{};
int ccl_context_depth = 0;

ccl_number ccl_value::number() const {
  if (dim1 != 0) return {};
  switch (type) {
    case ccl_type_int: return value.i;
    case ccl_type_double: return value.d;
    case ccl_type_char: return static_cast<int32_t>(value.c);
    default: return {};
  }
}

// The evaluator keeps a character widened into the integer's place.
ccl_number ccl_operand::number() const {
  switch (type) {
    case ccl_type_int:
    case ccl_type_char: return value.i;
    case ccl_type_double: return value.d;
    default: return {};
  }
}

int ccl_element_size(int type) {
  static constexpr int sizes[4] = {0, 4, 8, 1};
  return sizes[type & 3];
}

bool ccl_fits(const unsigned char* p, long n, const unsigned char* end) { return !end || (n >= 0 && n <= end - p); }

bool ccl_inline_text_fits(const unsigned char* p, int length) {
  return length > 0 && ccl_fits(p, length, ccl_code_end) && p[length - 1] == 0;
}

ccl_value** reset_scratch_arguments() {
  for (int i = 0; i < ccl_scratch_count; ++i) {
    ccl_scratch_args[i] = ccl_value{};
    ccl_scratch_arg_pointers[i] = &ccl_scratch_args[i];
  }
  return ccl_scratch_arg_pointers.data();
}

int ccl_push_context(int letter) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (ccl_context_depth > 0 && ccl_context_stack[ccl_context_depth][1] == c) return 0;
  if (ccl_context_depth >= 5) return -45;
  ++ccl_context_depth;
  ccl_context_stack[ccl_context_depth] = {'_', c, '\0'};
  return 0;
}

bool ccl_enter_context(int letter) {
  const int depth = ccl_context_depth;
  ccl_push_context(letter);
  return ccl_context_depth > depth;
}

void ccl_pop_context() {
  if (ccl_context_depth > 0) --ccl_context_depth;
}

int ccl_end_interaction() {
  if (ccl_host.interaction_active) *ccl_host.interaction_active = 0;
  ccl_prompt_mode = 0;
  return 0;
}

void ccl_set_local(int index, unsigned char* storage, const unsigned char* end) {
  ccl_locals[index] = storage;
  if (ccl_local_ends.size() < ccl_locals.size()) ccl_local_ends.resize(ccl_locals.size(), nullptr);
  ccl_local_ends[index] = end;
}

const unsigned char* ccl_local_end(int index) {
  return index < static_cast<int>(ccl_local_ends.size()) ? ccl_local_ends[index] : nullptr;
}

void ccl_reset_interpreter_state() {
  ccl_locals_used = 0;
  ccl_frame_base = 0;
  ccl_call_depth = 0;
  ccl_local_top = 0;
  ccl_value_top = 0;
  ccl_string_top = 0;
  ccl_text_bases[1] = ccl_code_buffer.empty() ? nullptr : ccl_code_buffer.data();
}

void ccl_reset_runtime() {
  ccl_value_stack.fill(ccl_value{});
  ccl_string_top = 0;
  reset_scratch_arguments();
  ccl_call_ids.fill(0);
  ccl_locals.assign(ccl_locals.size(), nullptr);
  ccl_local_ends.clear();
  ccl_code_load_top = ccl_compile_area;
  ccl_code_base = nullptr;
  ccl_code_end = nullptr;
  ccl_pc = nullptr;
  ccl_text_bases.fill(nullptr);
  ccl_current_function = -1;
  ccl_command = -1;
  ccl_args = nullptr;
  ccl_nargs = 0;
  ccl_return_value = {};
  ccl_return_type = 0;
  ccl_error = 0;
  ccl_current_call = -1;
  ccl_arg_index = -1;
  ccl_descriptor = nullptr;
  ccl_descriptor_index = 0;
  ccl_given_mask = 0;
  ccl_change_mask = 0;
  ccl_change_filter = 0;
  ccl_run_nesting = 0;
  ccl_builtin_nesting = 0;
  ccl_dialog_mode = 0;
  ccl_dialog_once = 0;
  ccl_hook_procedure.fill('\0');
  ccl_hook_status = 0;
  ccl_shown_value = {};
  ccl_shown_type = 0;
  ccl_show_suppressed = 0;
  ccl_prompt_mode = 0;
  ccl_help_command = -1;
  for (auto& entry : ccl_context_stack) entry = {'_', 'x', '\0'};
  ccl_context_depth = 0;
  ccl_reset_interpreter_state();
}

void ccl_bind_app_variables() {
  bind_app_variable(item_ccl_hook_procedure, ccl_hook_procedure.data());
  bind_app_variable(item_ccl_hook_status, &ccl_hook_status);
  bind_app_variable(item_ccl_dialog_once, &ccl_dialog_once);
}

void ccl_return_int(int32_t n) {
  ccl_return_value = {};
  ccl_return_value.i = n;
  ccl_return_type = ccl_type_int;
}

int ccl_return_double(double x) {
  ccl_return_value.d = x;
  ccl_return_type = ccl_type_double;
  return ccl_type_double;
}

int ccl_return_char(unsigned char c) {
  ccl_return_value = {};
  ccl_return_value.c = c;
  ccl_return_type = ccl_type_char;
  return ccl_type_char;
}
