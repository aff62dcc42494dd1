#include "ccl/shown_text.h"

#include <cstdio>

namespace {

constexpr std::string_view cut_mark = "...";

// The length of the well-formed UTF-8 character of two to four bytes at k; 0 for none (a
// stray or overlong byte, a surrogate, a code point beyond U+10FFFF, a character cut off
// by the end of the text).
std::size_t utf8_character(std::string_view text, std::size_t k) {
  const auto byte = [&](std::size_t j) { return static_cast<unsigned char>(text[k + j]); };
  const unsigned char c = byte(0);
  const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || k + n > text.size()) return 0;
  for (std::size_t j = 1; j < n; ++j) {
    if ((byte(j) & 0xC0) != 0x80) return 0;
  }
  const unsigned char d = byte(1);
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
    return 0;
  // U+0080 to U+009F are control characters too: a terminal takes U+009B as the start of
  // an escape.
  if (c == 0xC2 && d < 0xA0) return 0;
  return n;
}

// The shown form of the character or byte at k, and how many bytes of text it stands for.
std::string_view shown_unit(std::string_view text, std::size_t k, bool line_ends, char (&hex)[5], std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[k]);
  length = (c >= 0x20 && c < 0x7F) || (line_ends && c == '\n') ? 1 : utf8_character(text, k);
  if (length > 0) return text.substr(k, length);
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  length = 1;
  return hex;
}

std::string shown_form(std::string_view text, std::size_t limit, bool line_ends) {
  std::string shown;
  // The length the shown form had when the cut mark would still fit after it.
  std::size_t fitting = 0;
  for (std::size_t k = 0; k < text.size();) {
    char hex[5];
    std::size_t length = 0;
    const std::string_view unit = shown_unit(text, k, line_ends, hex, length);
    if (shown.size() + unit.size() > limit) {
      shown.resize(fitting);
      return shown + std::string(cut_mark);
    }
    shown += unit;
    if (limit >= cut_mark.size() && shown.size() <= limit - cut_mark.size()) fitting = shown.size();
    k += length;
  }
  return shown;
}

}  // namespace

std::string shown_text(std::string_view text) { return shown_form(text, std::string_view::npos, false); }

std::string shown_text(std::string_view text, std::size_t limit) { return shown_form(text, limit, false); }

std::string shown_lines(std::string_view text) { return shown_form(text, std::string_view::npos, true); }
