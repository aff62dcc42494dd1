// The C string operations on text variables. Every write is bounded by the target's buffer;
// results that would not fit are refused (-17) or cut where the language has no refusal.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

#include "base/base.h"
#include "ccl/argument_choices.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/choice_lists.h"
#include "ccl/general_builtins.h"
#include "ccl/number_text.h"
#include "numerics/numerics.h"

namespace {

constexpr int slot_strings = 34;

// The tokenizer's own copy of the text it continues with: the source variable of the call
// that started it may be a procedure's local that no longer exists.
std::string token_text;
std::size_t token_next = 0;

char* buffer_of(int i) { return static_cast<char*>(builtin_argument_mut(i)->value.p); }
std::size_t capacity_of(int i) { return element_count(builtin_argument(i)); }

int compare_bytes(const std::string& a, const std::string& b, std::size_t n, bool fold) {
  const std::size_t limit = std::min({n, a.size() + 1, b.size() + 1});
  for (std::size_t k = 0; k < limit; ++k) {
    int x = k < a.size() ? static_cast<unsigned char>(a[k]) : 0;
    int y = k < b.size() ? static_cast<unsigned char>(b[k]) : 0;
    if (fold) {
      if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
      if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    }
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

int copy_into(int n_limit) {
  const std::string source = text_of(builtin_argument(1));
  char* target = buffer_of(0);
  const std::size_t capacity = capacity_of(0);
  if (n_limit < 0) {
    if (source.size() >= capacity) {
      target[0] = '\0';
      return status_no_fit;
    }
    std::memcpy(target, source.c_str(), source.size() + 1);
    return 0;
  }
  const int n = argument_int(2);
  if (n < 0 || static_cast<std::size_t>(n) >= capacity) {
    target[0] = '\0';
    return status_no_fit;
  }
  // strncpy: a shorter source is zero-filled to n; a longer one leaves no terminator, so
  // the target's former text goes on after the n characters.
  const std::size_t copied = std::min(source.size(), static_cast<std::size_t>(n));
  std::memcpy(target, source.data(), copied);
  std::memset(target + copied, 0, static_cast<std::size_t>(n) - copied);
  return 0;
}

int append_to(bool counted) {
  const std::string source = text_of(builtin_argument(1));
  const std::string target = text_of(builtin_argument(0));
  const std::size_t capacity = capacity_of(0);
  std::size_t take = source.size();
  if (counted) {
    const int n = argument_int(2);
    if (n < 0 || target.size() + static_cast<std::size_t>(n) >= capacity) return status_no_fit;
    take = std::min(take, static_cast<std::size_t>(n));
  } else if (target.size() + source.size() >= capacity) {
    return status_no_fit;
  }
  char* at = buffer_of(0) + target.size();
  std::memcpy(at, source.data(), take);
  at[take] = '\0';
  return 0;
}

int find_position() {
  const std::string text = text_of(builtin_argument(0));
  const std::string pattern = text_of(builtin_argument(1));
  if (text.empty()) return -1;
  const std::size_t at = text.find(pattern);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int next_token() {
  ccl_value* source = builtin_argument_mut(1);
  const std::string delimiters = text_of(builtin_argument(2));
  const std::string start = text_of(source);
  const bool starting = !start.empty();
  if (starting) {
    token_text = start;
    token_next = 0;
  }
  std::string token;
  std::size_t begin = token_text.find_first_not_of(delimiters, std::min(token_next, token_text.size()));
  if (begin != std::string::npos) {
    std::size_t end = token_text.find_first_of(delimiters, begin);
    if (end == std::string::npos) end = token_text.size();
    token = token_text.substr(begin, end - begin);
    token_next = end < token_text.size() ? end + 1 : end;
    // The C tokenizer cuts its source in place; so does the call that hands it over.
    if (starting && end < start.size()) static_cast<char*>(source->value.p)[end] = '\0';
  } else {
    token_next = token_text.size();
  }
  ccl_value* target = builtin_argument_mut(0);
  store_text(target, token);
  return static_cast<int>(text_of(target).size());
}

int row_of_array(bool into_row) {
  const int array_index = into_row ? 0 : 1;
  const ccl_value* array = builtin_argument(array_index);
  const int r = argument_int(2);
  const int rows = array ? array->dim1 : 0;
  const int width = array && array->dim2 > 0 ? array->dim2 : 0;
  ccl_value* text = builtin_argument_mut(into_row ? 1 : 0);
  const bool in_range = array && array->type == ccl_type_char && width > 0 && r >= 0 && r < rows && is_text(text);
  char* row = in_range ? static_cast<char*>(array->value.p) + static_cast<std::size_t>(r) * width : nullptr;
  if (into_row) {
    if (!in_range || text->dim1 > width) return status_no_fit;
    const std::string source = text_of(text);
    std::memset(row, 0, static_cast<std::size_t>(width));
    std::memcpy(row, source.data(), source.size());
    return 0;
  }
  if (!in_range || text->dim1 < width) {
    if (is_text(text)) static_cast<char*>(text->value.p)[0] = '\0';
    return status_no_fit;
  }
  store_text(text, std::string(row, strnlen(row, static_cast<std::size_t>(width))));
  return 0;
}

void change_case(bool upper) {
  ccl_value* v = builtin_argument_mut(0);
  std::string text = text_of(v);
  if (upper) upper_case_in_place(text.data());
  else lower_case_in_place(text.data());
  std::memcpy(v->value.p, text.data(), text.size());
}

// The display text of a list item: after a leading {key}, underscores shown as blanks.
void list_item_display_text() { store_text(builtin_argument_mut(0), list_item_text(argument_int(1))); }

void local_date_time() {
  ccl_value* target = builtin_argument_mut(0);
  const std::string format = text_of(builtin_argument(1));
  if (!is_text(target)) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char* out = static_cast<char*>(target->value.p);
  // strftime writes nothing usable when the text does not fit; the target is then empty.
  if (std::strftime(out, static_cast<std::size_t>(target->dim1), format.c_str(), &local) == 0) out[0] = '\0';
}

int string_builtin() {
  const ccl_value* first = builtin_argument(0);
  const bool writes = ccl_command == 145 || ccl_command == 146 || ccl_command == 147 || ccl_command == 148 ||
                      ccl_command == 158 || ccl_command == 161 || ccl_command == 162 || ccl_command == 163 ||
                      ccl_command == 113;
  if (writes && !is_text(first)) {
    if (ccl_command <= 158) ccl_return_int(status_no_fit);
    return 0;
  }
  switch (ccl_command) {
    case 145: ccl_return_int(copy_into(-1)); break;
    case 146: ccl_return_int(copy_into(0)); break;
    case 147: ccl_return_int(append_to(false)); break;
    case 148: ccl_return_int(append_to(true)); break;
    case 150: ccl_return_int(static_cast<int>(text_of(first).size())); break;
    case 151:
      ccl_return_int(compare_bytes(text_of(first), text_of(builtin_argument(1)), std::string::npos, false));
      break;
    case 152: {
      const int n = std::max(argument_int(2), 0);
      ccl_return_int(compare_bytes(text_of(first), text_of(builtin_argument(1)), static_cast<std::size_t>(n), false));
      break;
    }
    case 153:
      ccl_return_int(compare_bytes(text_of(first), text_of(builtin_argument(1)), std::string::npos, true));
      break;
    case 154: {
      const int n = std::max(argument_int(2), 0);
      ccl_return_int(compare_bytes(text_of(first), text_of(builtin_argument(1)), static_cast<std::size_t>(n), true));
      break;
    }
    case 155: ccl_return_int(leading_integer(text_of(first))); break;
    case 156: ccl_return_double(leading_number(text_of(first))); break;
    case 157: ccl_return_int(find_position()); break;
    case 158: ccl_return_int(next_token()); break;
    case 159: ccl_return_int(row_of_array(false)); break;
    case 160: ccl_return_int(row_of_array(true)); break;
    case 161: change_case(true); break;
    case 162: change_case(false); break;
    case 163: list_item_display_text(); break;
    case 113: local_date_time(); break;
    default: break;
  }
  return 0;
}

}  // namespace

void reset_string_builtins() {
  token_text.clear();
  token_next = 0;
}

void register_string_builtins() { ccl_builtin_table[slot_strings] = &string_builtin; }
