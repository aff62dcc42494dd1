// Formatted and plain printing of the command language: one composer, and the command
// number choosing where the text goes (text window, message line, message box, input
// prompt, text variable, file slot).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/argument_choices.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/definitions.h"
#include "ccl/file_slots.h"
#include "ccl/format_argument.h"
#include "ccl/general_builtins.h"
#include "ccl/print_compose.h"
#include "ccl/runtime_host.h"
#include "ccl/support_ops.h"

namespace {

constexpr int slot_print = 17;
constexpr int status_bad_format = -89;
constexpr int status_bad_input_variable = -188;
constexpr int status_slot_write = -162;
constexpr int answer_cancel = 2;
constexpr std::size_t longest_prompt = 80;
constexpr int large_target = 4096;

constexpr int descriptor_input_int = 52;
constexpr int descriptor_input_double = 53;
constexpr int descriptor_input_char = 54;
constexpr int descriptor_input_text = 55;

void print_text(const std::string& text) {
  if (!text.empty()) sink::print_formatted("%s", text.c_str());
}

// A number the text window shows in its own style (kind: 1 exponent, 2 fixed, 0 general),
// or formatted by the explicit conversion the user wrote.
void print_number_value(const std::string& before, double value, const std::string& spec, char letter) {
  print_text(before);
  if (!spec.empty()) {
    // The user's own format still leaves a value the window can hand back when clicked.
    sink::record_number_field(value);
    char text[print_buffer_size];
    std::snprintf(text, sizeof text, spec.c_str(), value);
    print_text(text);
    return;
  }
  const int kind = letter == 'e' || letter == 'E' ? 1 : (letter == 'f' ? 2 : 0);
  sink::print_number_styled(value, 0, kind, 1);
}

// Values without a format: numbers in the standard style, integers as "%3d", texts as
// they are, anything else as "?"; a blank between values.
void print_list(int first, bool line_break) {
  std::string buffer;
  for (int i = first; i < ccl_nargs; ++i) {
    const ccl_value* v = builtin_argument(i);
    if (is_scalar(v) && v->type == ccl_type_double) {
      print_text(buffer);
      buffer.clear();
      sink::print_number_styled(v->value.d, 0, 0, 1);
    } else if (is_scalar(v) && (v->type == ccl_type_int || v->type == ccl_type_char)) {
      char number[16];
      std::snprintf(number, sizeof number, "%3d", v->type == ccl_type_char ? v->value.c : v->value.i);
      buffer += number;
    } else if (is_text(v) && text_of(v).size() < static_cast<std::size_t>(v->dim1)) {
      buffer += text_of(v);
    } else {
      buffer += '?';
    }
    if (i + 1 < ccl_nargs) {
      buffer += ' ';
      print_text(buffer);
      buffer.clear();
    }
  }
  if (line_break) buffer += '\n';
  print_text(buffer);
}

void show_on_message_line(int kind, const std::string& text) {
  if (ccl_host.show_message_line) ccl_host.show_message_line(kind, text.c_str());
  else rt_message_box(text.c_str());
}

void set_number_variable(ccl_value* v, const ccl_value& answer) {
  const double x = answer.type == ccl_type_double ? answer.value.d
                   : answer.type == ccl_type_char ? answer.value.c
                                                  : answer.value.i;
  if (v->type == ccl_type_double) v->value.d = x;
  else if (v->type == ccl_type_char) v->value.c = static_cast<unsigned char>(static_cast<int>(x));
  else v->value.i = static_cast<std::int32_t>(x);
}

// The prompt of an input: the composed text becomes application variable 71 and the
// answer is asked for through the descriptor of the variable's kind.
int prompt_input(const std::string& prompt) {
  ccl_value* variable = builtin_argument_mut(0);
  if (!variable || variable->dim2 > 0) return status_bad_input_variable;
  int descriptor = 0;
  if (is_text(variable)) {
    if (variable->dim1 < 2) return status_bad_input_variable;
    descriptor = descriptor_input_text;
    *static_cast<std::int32_t*>(ccl_app_variables[item_input_answer_length].address) = variable->dim1 - 1;
  } else if (variable->dim1 > 0) {
    return status_bad_input_variable;
  } else {
    descriptor = variable->type == ccl_type_char     ? descriptor_input_char
                 : variable->type == ccl_type_double ? descriptor_input_double
                                                     : descriptor_input_int;
  }
  char* prompt_text = static_cast<char*>(ccl_app_variables[item_input_prompt].address);
  const std::size_t kept = std::min(prompt.size(), longest_prompt);
  std::memcpy(prompt_text, prompt.data(), kept);
  prompt_text[kept] = '\0';
  if (descriptor >= static_cast<int>(ccl_arg_descriptors.size())) return status_cancelled;
  const ccl_arg_descriptor* d = &ccl_arg_descriptors[static_cast<std::size_t>(descriptor)];
  // The question offers its own choices, which are none: the list an earlier command left
  // current would otherwise stand as this question's list and its first row as the answer.
  if (const int status = ccl_load_descriptor_list(d); status != 0) return status;
  char buffer[ccl_string_buffer_size] = {};
  ccl_value answer{};
  ccl_prompt_mode = 1;
  const int status = ccl_obtain_argument(d, buffer, answer);
  if (status != 0) return status;
  if (descriptor == descriptor_input_text) store_text(variable, text_of(&answer));
  else set_number_variable(variable, answer);
  return 0;
}

int write_to_slot(const std::string& text) {
  file_slot* slot = open_file_slot(argument_int(0));
  if (!slot) return status_slot_write;
  decide_slot_mode(*slot, slot_mode::text);
  return std::fwrite(text.data(), 1, text.size(), slot->stream) == text.size() ? static_cast<int>(text.size())
                                                                               : status_slot_write;
}

bool has_int_result(int code) { return code == 109 || code == 149 || code == 203; }

// Codes 92 and 94 show their lines even while the user has switched text output off; the
// switch is the user's again when the command ends.
class text_output_forced {
 public:
  explicit text_output_forced(bool force)
      : restore_(force && ccl_app_data.output_text_on && !ccl_app_data.output_text_on()) {
    if (restore_) ccl_app_data.set_output_text(true);
  }
  ~text_output_forced() {
    if (restore_) ccl_app_data.set_output_text(false);
  }
  text_output_forced(const text_output_forced&) = delete;
  text_output_forced& operator=(const text_output_forced&) = delete;

 private:
  bool restore_;
};

int print_builtin() {
  const int code = ccl_command;
  const text_output_forced forced(code == 92 || code == 94);
  if (code == 92 || code == 93) {
    print_list(0, true);
    return 0;
  }
  const int format_index = has_int_result(code) ? 1 : 0;
  format_source format;
  if (ccl_nargs <= format_index) {
    if (code != 97 && code != 102) {
      print_list(format_index, false);
      return 0;
    }
    format.text = " ";
  } else if (!read_format_argument(format_index, format) || (code == 31 && format.kind == 2)) {
    if (!has_int_result(code)) return status_bad_format;
    ccl_return_int(status_bad_format);
    return 0;
  }

  std::size_t limit = print_buffer_size - 1;
  if (code == 149) {
    const ccl_value* target = builtin_argument(0);
    if (target && target->dim1 > large_target) limit = static_cast<std::size_t>(target->dim1);
  }
  const bool window = code == 94 || code == 95;
  const composed_text composed =
      compose_print(format.text, format_index + 1, limit, window ? number_out(&print_number_value) : number_out());
  if (composed.status != 0) return composed.status;
  const std::string& text = composed.text;

  switch (code) {
    case 94:
    case 95: print_text(text); return 0;
    case 97: show_on_message_line(format.kind, text); return 0;
    case 101:
      if (!text.empty()) show_on_message_line(format.kind == 0 || format.kind == 3 ? 1 : format.kind, text);
      return status_cancelled;
    case 102: return sink::text_box(text.c_str()) == answer_cancel ? status_cancelled : 0;
    case 109: {
      const int status = prompt_input(text);
      if (status != 0) return status;
      ccl_return_int(0);
      return 0;
    }
    case 149: {
      ccl_value* target = builtin_argument_mut(0);
      const bool fits = is_text(target) && text.size() < static_cast<std::size_t>(target->dim1);
      if (fits) store_text(target, text);
      else if (is_text(target)) static_cast<char*>(target->value.p)[0] = '\0';
      ccl_return_int(fits ? 0 : status_no_fit);
      return 0;
    }
    case 203: ccl_return_int(write_to_slot(text)); return 0;
    case 31:
    case 33: return ccl_print_into_graphics ? ccl_print_into_graphics(code == 31, text) : status_not_available;
    // A command number without a meaning of its own here does nothing.
    default: return 0;
  }
}

}  // namespace

int (*ccl_print_into_graphics)(bool stored, const std::string& text) = nullptr;

void register_print_builtins() { ccl_builtin_table[slot_print] = &print_builtin; }
