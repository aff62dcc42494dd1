#include "ccl/text_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/argument_choices.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/choice_lists.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"

std::array<char, ccl_string_buffer_size> ccl_field_buffer{};

namespace {

constexpr int status_text_short = -29;
constexpr int message_unknown_preference = -116;
constexpr std::size_t shortest_reference = 10;
constexpr std::size_t longest_reference = 57;

bool is_text_descriptor(const ccl_arg_descriptor* d) { return !d || (d->value_type & 0x30) != 0; }

}  // namespace

int ccl_refuse_with_limit(int message, double limit) {
  msg_buffer = msg_format_number(msg_text(message), static_cast<int>(limit));
  return status_prepared;
}

int refuse_outside(int value, int low, int high) {
  if (value < low) return ccl_refuse_with_limit(status_below_limit, low);
  if (value > high) return ccl_refuse_with_limit(status_above_limit, high);
  return 0;
}

int ccl_text_limits(const ccl_arg_descriptor* d, const char* text) {
  if (!d) return 0;
  const double length = static_cast<double>(std::strlen(text));
  double limit = 0.0;
  if (d->upper_limit != 0) {
    if (!ccl_source_value(d->upper_limit, ccl_type_int, limit)) return status_preference_text;
    if (length > std::trunc(limit)) return ccl_refuse_with_limit(status_text_too_long, limit);
  }
  if (d->lower_limit != 0) {
    if (!ccl_source_value(d->lower_limit, ccl_type_int, limit)) return status_preference_text;
    if (length < std::trunc(limit)) return ccl_refuse_with_limit(status_text_short, limit);
  }
  return 0;
}

char* strip_argument_text(char* text) {
  char* first = text;
  while (*first && blank_byte(*first)) ++first;
  if (*first == '"') ++first;
  char* end = first + std::strlen(first);
  while (end > first && blank_byte(end[-1])) --end;
  if (end > first && end[-1] == '"' && !(end - 1 > first && end[-2] == '\\')) --end;
  *end = '\0';
  return first;
}

int ccl_resolve_str_pref(char* text) {
  const std::size_t length = std::strlen(text);
  if (length < shortest_reference || length > longest_reference) return 0;
  std::string copy = text;
  for (auto& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (copy.rfind("str_pref", 0) != 0) return 0;
  std::size_t k = 8;
  while (k < copy.size() && copy[k] == ' ') ++k;
  if (k >= copy.size() || copy[k] != '(') return 0;
  const std::size_t close = copy.find(')', k);
  if (close != copy.size() - 1) return 0;
  std::string inner(text + k + 1, text + close);
  std::array<char, ccl_string_buffer_size> name{};
  std::snprintf(name.data(), name.size(), "%s", inner.c_str());
  const char* trimmed = strip_argument_text(name.data());
  ccl_load_list(ccl_find_list("string_preferences", 0));
  int index = -1;
  const char* chosen = resolve_list_choice(trimmed, &index);
  if (index < 0) {
    msg_buffer = msg_format_text(msg_text(message_unknown_preference), trimmed);
    return status_prepared;
  }
  int32_t kind = 0;
  const char* value = static_cast<const char*>(ccl_preference_address(chosen ? std::atoi(chosen) : index, &kind));
  std::snprintf(text, ccl_string_buffer_size, "%s", value ? value : "");
  return 0;
}

int ccl_convert_text_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v) {
  v.dim2 = 0;
  const int saved_count = ccl_list_count;
  auto fail = [&](int status) {
    ccl_list_count = saved_count;
    return status;
  };
  std::string result = ccl_field_buffer.data();
  if (ccl_list_count > 0) {
    int index = -1;
    const char* chosen = resolve_list_choice(ccl_field_buffer.data(), &index);
    const bool required = d && (d->flags & 2);
    // Where a text's choices are only offers, what is typed is the user's own text.
    if (ccl_choice_by_beginning && is_text_descriptor(d) && !required) index = -1;
    if (index < 0 && (required || !is_text_descriptor(d))) {
      if (const int status = ccl_ambiguous_choice(ccl_field_buffer.data())) return fail(status);
    }
    if (index >= 0) {
      if (chosen) result = chosen;
      else if (is_text_descriptor(d)) result = skip_item_key(ccl_list[index].name);
      else result = std::to_string(index);
    } else if (required) {
      ccl_error_subject = ccl_field_buffer.data();
      return fail(status_no_choice);
    } else {
      ccl_list_count = 0;
    }
  }
  std::snprintf(buffer, ccl_string_buffer_size, "%s", result.c_str());
  if (is_text_descriptor(d)) {
    int status = ccl_resolve_str_pref(buffer);
    if (status != 0) return fail(status);
    v.type = ccl_type_char;
    v.value.p = buffer;
    const double length = static_cast<double>(std::strlen(buffer));
    v.dim1 = static_cast<int16_t>(length + 1);
    status = ccl_text_limits(d, buffer);
    return status != 0 ? fail(status) : 0;
  }
  ccl_operand value;
  const std::string expression = buffer;
  int status = ccl_compile_and_run(2, expression.c_str(), value, 0);
  if (status == 0) status = ccl_store_argument(d, value, v);
  return status != 0 ? fail(status) : 0;
}

int ccl_get_string_argument(const ccl_dialog_field& field, ccl_value& v, char* buffer) {
  const int n = ccl_command_arg_descriptor(field.command, field.argument);
  const ccl_arg_descriptor* d = n >= 2 && n < static_cast<int>(ccl_arg_descriptors.size())
                                    ? &ccl_arg_descriptors[static_cast<std::size_t>(n)]
                                    : nullptr;
  v.origin = 0;
  if (field.kind != 3) {
    // The field's kind says what its value holds; a field of no kind holds none to store.
    ccl_operand number;
    number.type = static_cast<unsigned char>(field.kind == 1   ? ccl_type_int
                                             : field.kind == 2 ? ccl_type_double
                                                               : ccl_type_none);
    number.value = field.value;
    v.dim2 = 0;
    return ccl_store_argument(d, number, v);
  }
  std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s",
                field.value.p ? static_cast<const char*>(field.value.p) : "");
  if (const int status = ccl_load_descriptor_list(d); status != 0) return status;
  return ccl_convert_text_argument(d, buffer, v);
}
