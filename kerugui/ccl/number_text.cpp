#include "ccl/number_text.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double leading_number(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
  }
  double value = 0.0;
  const auto parsed = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (parsed.ec == std::errc::invalid_argument) return 0.0;
  return negative ? -value : value;
}

int leading_integer(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(value);
}

std::string decode_escapes(const std::string& text) {
  // Only the six letter escapes are decoded: a backslash before anything else stays, so a
  // format naming a path or a regular expression prints as it was typed.
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char next = k + 1 < text.size() ? text[k + 1] : '\0';
    const char* letters = "bfnrtv";
    const char* codes = "\b\f\n\r\t\v";
    const char* hit = next ? std::strchr(letters, next) : nullptr;
    if (text[k] == '\\' && hit) {
      out += codes[hit - letters];
      ++k;
    } else {
      out += text[k];
    }
  }
  return out;
}
