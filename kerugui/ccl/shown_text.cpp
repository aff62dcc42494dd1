#include "ccl/shown_text.h"

#include <cstdio>

#include "QevGlobals/QevText.h"

namespace {

constexpr std::string_view cut_mark = "...";

// Unicode's format characters (general category Cf) and the line and paragraph
// separators: each shows nothing of itself, yet reorders the text around it (the
// directional embeddings, overrides and isolates), hides in it (the zero-width ones, the
// tags) or breaks its line, so that a text holding one reads otherwise than its bytes.
struct code_range {
  char32_t first, last;
};
constexpr code_range unseen_characters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x13438}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool unseen(char32_t value) {
  for (const code_range& r : unseen_characters)
    if (value >= r.first && value <= r.last) return true;
  return false;
}

// The length of the well-formed UTF-8 character beyond ASCII at k; 0 for none, for the
// control characters U+0080 to U+009F (a terminal takes U+009B as the start of an escape)
// and for the unseen ones above. (The printable ASCII bytes are taken before this is asked.)
std::size_t utf8_character(std::string_view text, std::size_t k) {
  char32_t value = 0;
  const std::size_t n = QevUtf8Decode(text, k, value);
  return value >= 0xA0 && !unseen(value) ? n : 0;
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
