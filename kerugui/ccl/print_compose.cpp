#include "ccl/print_compose.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "ccl/builtin_arguments.h"
#include "ccl/messages.h"

namespace {

constexpr int message_unknown_conversion = -247;
constexpr std::size_t longest_conversion = 6;

// snprintf of one value into a string of the size it needs.
template <typename T>
std::string format_one(const std::string& spec, T value) {
  const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The text of message n for %s with an integer: -9998 the prepared text, -9999 message -39.
std::string message_for_text(int n) {
  if (n == status_prepared) return msg_buffer;
  return msg_text(n == status_cancelled ? -39 : n);
}

struct conversion_spec {
  std::string literal;  // the conversion as written, letter included
  char flag = 0;
  std::string digits;  // width, point and precision as written
  char letter = 0;
  bool is_explicit() const { return !digits.empty(); }
  // The C format of the one value; '#' only where C defines it.
  std::string c_format(char as_letter) const {
    std::string f = "%";
    if (flag && (flag != '#' || std::strchr("oxXeEfgG", as_letter))) f += flag;
    return f + digits + as_letter;
  }
};

// After the '%' at format[at]: one flag or a skipped l or L, then digits and at most one
// point, at most six characters from the '%' on; the character after them is the letter.
conversion_spec read_conversion(const std::string& format, std::size_t& at) {
  conversion_spec s;
  const std::size_t start = at++;
  if (at < format.size() && std::strchr(" #+-", format[at]) && format[at] != '\0') {
    s.flag = format[at++];
  } else if (at < format.size() && (format[at] == 'l' || format[at] == 'L')) {
    ++at;
  }
  bool point = false;
  while (at < format.size() && at - start < longest_conversion &&
         (std::isdigit(static_cast<unsigned char>(format[at])) || (format[at] == '.' && !point))) {
    if (format[at] == '.') point = true;
    s.digits += format[at++];
  }
  if (at < format.size()) s.letter = format[at++];
  s.literal = format.substr(start, at - start);
  return s;
}

bool printable(int c) { return c >= 32 && c < 127; }

}  // namespace

composed_text compose_print(const std::string& format, int first_value, std::size_t limit, const number_out& numbers) {
  composed_text out;
  const bool has_double_percent = format.find("%%") != std::string::npos;
  int next = first_value;
  auto append = [&](const std::string& piece) {
    if (out.text.size() < limit) out.text.append(piece, 0, std::min(piece.size(), limit - out.text.size()));
  };
  std::size_t at = 0;
  while (at < format.size()) {
    if (format[at] != '%' || (next >= ccl_nargs && !has_double_percent)) {
      const std::size_t end = format[at] == '%' ? at + 1 : std::min(format.find('%', at), format.size());
      append(format.substr(at, end - at));
      at = end;
      continue;
    }
    const conversion_spec s = read_conversion(format, at);
    if (s.letter == '%') {
      append("%");
      continue;
    }
    if (next >= ccl_nargs || s.letter == 0) {
      append(s.literal);
      continue;
    }
    const ccl_value* v = builtin_argument(next++);
    const bool scalar = is_scalar(v);
    switch (s.letter) {
      case 'c':
      case 'd':
      case 'i':
      case 'o':
      case 'x':
      case 'X': {
        if (!scalar || (v->type != ccl_type_int && v->type != ccl_type_char)) {
          append(s.literal);
          break;
        }
        const int value = v->type == ccl_type_char ? v->value.c : v->value.i;
        append(format_one(s.c_format(s.letter == 'c' && !printable(value) ? 'x' : s.letter), value));
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'E':
      case 'G':
        if (!scalar || v->type != ccl_type_double) {
          append(s.literal);
        } else if (numbers) {
          numbers(out.text, shown_number(v->value.d), s.is_explicit() ? s.c_format(s.letter) : std::string(), s.letter);
          out.text.clear();
        } else {
          append(format_one(s.c_format(s.letter), shown_number(v->value.d)));
        }
        break;
      case 's':
        if (is_text(v)) append(format_one(s.c_format('s'), text_of(v).c_str()));
        else if (scalar && v->type == ccl_type_int)
          append(format_one(s.c_format('s'), message_for_text(v->value.i).c_str()));
        else append(s.literal);
        break;
      default: {
        std::string message = msg_text(message_unknown_conversion);
        const std::size_t c = message.find("%c");
        if (c != std::string::npos) message.replace(c, 2, 1, s.letter);
        msg_buffer = message;
        out.status = status_prepared;
        return out;
      }
    }
  }
  return out;
}
