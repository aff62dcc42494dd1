// Formatted reading from a file slot. The format is walked by our own grammar and each
// field is checked and converted here; user text never reaches the C scanner.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/file_slots.h"
#include "ccl/format_argument.h"
#include "ccl/general_builtins.h"
#include "ccl/number_text.h"

namespace {

constexpr int slot_scan = 49;
constexpr int status_not_open = -180;
constexpr int status_variable = -181;
constexpr int status_format = -182;
constexpr int status_mismatch = -183;
constexpr std::size_t longest_field = 256;

// Input characters of a slot; a text-mode slot reads CR LF as a line feed.
class slot_input {
 public:
  explicit slot_input(file_slot& slot) : stream_(slot.stream), text_(slot.mode == slot_mode::text) {}
  int get() {
    const int c = getc_unlocked(stream_);
    if (c != '\r' || !text_) return c;
    const int next = getc_unlocked(stream_);
    if (next == '\n') return next;
    if (next != EOF) std::ungetc(next, stream_);
    return c;
  }
  void put_back(int c) {
    if (c != EOF) std::ungetc(c, stream_);
  }

 private:
  std::FILE* stream_;
  bool text_;
};

struct conversion {
  bool alternate = false;
  std::size_t width = 0;
  bool precision = false;
  char letter = 0;
  bool floating() const { return letter == 'e' || letter == 'f' || letter == 'g'; }
};

// Reads a conversion after its '%': 0, or -182 for a bad conversion.
int parse_conversion(const std::string& format, std::size_t& at, conversion& c) {
  if (at < format.size() && std::strchr(" +-", format[at]) && format[at] != '\0') ++at;
  if (at < format.size() && format[at] == '#') {
    c.alternate = true;
    ++at;
  }
  while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
    c.width = c.width * 10 + static_cast<std::size_t>(format[at++] - '0');
    if (c.width > longest_field) return status_format;
  }
  if (at < format.size() && format[at] == '.') {
    ++at;
    if (at >= format.size() || format[at] < '0' || format[at] > '9') return status_format;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at;
    c.precision = true;
  }
  if (at >= format.size()) return status_format;
  c.letter = format[at++];
  if (c.precision && !c.floating()) return status_format;
  return 0;
}

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A field without a width ends before a blank or control character, or before the literal
// character that follows the conversion in the format ("%d,%f" reads 12,3.5 as 12 and 3.5).
int read_field(slot_input& in, const conversion& c, char stop, std::string& field) {
  int ch = in.get();
  while (is_space(ch)) ch = in.get();
  if (ch == EOF) return status_mismatch;
  if (c.width > 0) {
    for (std::size_t k = 0; k < c.width; ++k) {
      if (k > 0) ch = in.get();
      if (ch == EOF) return status_mismatch;
      field += static_cast<char>(ch);
    }
  } else if (c.letter == 'c') {
    field += static_cast<char>(ch);
  } else {
    while (ch != EOF && static_cast<unsigned char>(ch) >= '!' &&
           (stop == 0 || ch != static_cast<unsigned char>(stop)) && field.size() < longest_field) {
      field += static_cast<char>(ch);
      ch = in.get();
    }
    in.put_back(ch);
  }
  return field.empty() ? status_mismatch : 0;
}

// An optional sign, digits with at most one point and at least one digit, and an optional
// exponent of one to three digits after at least one mantissa digit.
bool is_decimal_number(const std::string& s) {
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  int digits = 0;
  bool point = false;
  for (; k < s.size(); ++k) {
    if (s[k] >= '0' && s[k] <= '9') ++digits;
    else if (s[k] == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (k == s.size()) return true;
  if (s[k] != 'e' && s[k] != 'E') return false;
  ++k;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  const std::size_t exponent = s.size() - k;
  if (exponent < 1 || exponent > 3) return false;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  return true;
}

std::string trimmed(const std::string& field) {
  std::size_t first = 0;
  std::size_t last = field.size();
  while (first < last && static_cast<unsigned char>(field[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(field[last - 1]) <= ' ') --last;
  return field.substr(first, last - first);
}

int store_field(const conversion& c, const std::string& raw, ccl_value* v) {
  if (c.letter == 's') {
    if (!is_text(v) || static_cast<std::size_t>(v->dim1) <= raw.size()) return status_variable;
    store_text(v, raw);
    return 0;
  }
  const std::string field = trimmed(raw);
  if (field.empty()) return status_mismatch;
  if (!is_scalar(v) ||
      (c.floating() ? v->type != ccl_type_double : (v->type != ccl_type_int && v->type != ccl_type_char))) {
    return status_variable;
  }
  if (c.floating()) {
    if (!is_decimal_number(field)) return status_mismatch;
    v->value.d = leading_number(field);
    return 0;
  }
  long value = 0;
  if (c.letter == 'c') {
    if (field.size() != 1) return status_mismatch;
    value = static_cast<unsigned char>(field[0]);
  } else {
    int base = 0;
    switch (c.letter) {
      case 'd': base = 0; break;
      case 'o': base = 8; break;
      case 'x': base = 16; break;
      default: return status_format;
    }
    if (c.alternate) base = 0;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(field.c_str(), &end, base);
    // A field beyond the 32 bits of the language's integers does not match either.
    if (*end != '\0' || end == field.c_str() || errno == ERANGE || value > 2147483647L || value < -2147483648L) {
      return status_mismatch;
    }
  }
  if (v->type == ccl_type_int) {
    v->value.i = static_cast<std::int32_t>(value);
    return 0;
  }
  if (value < 0 || value > 255) return status_variable;
  v->value.i = 0;
  v->value.c = static_cast<unsigned char>(value);
  return 0;
}

int scan(file_slot& slot, const std::string& format) {
  slot_input in(slot);
  int next_variable = 2;
  int stored = 0;
  for (std::size_t at = 0; at < format.size();) {
    const char f = format[at];
    if (f != '%' || next_variable >= ccl_nargs) {
      if (in.get() != static_cast<unsigned char>(f)) return status_mismatch;
      ++at;
      continue;
    }
    ++at;
    if (at < format.size() && format[at] == '%') {
      if (in.get() != '%') return status_mismatch;
      ++at;
      continue;
    }
    conversion c;
    if (const int status = parse_conversion(format, at, c); status != 0) return status;
    const char stop =
        at < format.size() && format[at] != '%' && static_cast<unsigned char>(format[at]) > ' ' ? format[at] : 0;
    std::string field;
    if (const int status = read_field(in, c, stop, field); status != 0) return status;
    if (const int status = store_field(c, field, builtin_argument_mut(next_variable)); status != 0) return status;
    ++next_variable;
    ++stored;
  }
  return stored;
}

int scan_builtin() {
  file_slot* slot = open_file_slot(argument_int(0));
  int result = status_not_open;
  if (slot) {
    decide_slot_mode(*slot, slot_mode::text);
    format_source format;
    result = ccl_nargs < 2 || !read_format_argument(1, format) ? status_format : scan(*slot, format.text);
  }
  ccl_return_int(result);
  return 0;
}

}  // namespace

void register_scan_builtins() { ccl_builtin_table[slot_scan] = &scan_builtin; }
