#include "ccl/command_text.h"

#include <algorithm>
#include <cctype>

#include "base/base.h"

std::string ccl_quoted_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool ccl_is_name(std::string_view text) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  const auto name_char = [&](char c) { return letter(c) || std::isdigit(static_cast<unsigned char>(c)); };
  return !text.empty() && letter(text.front()) && std::all_of(text.begin(), text.end(), name_char);
}

int ccl_refuse_unless_name(std::string_view text) {
  if (ccl_is_name(text)) return 0;
  // The literal message: the text goes out as it stands.
  constexpr int msg_literal = -2295;
  sink::msg_format(msg_literal, {"Not a procedure name: " + std::string(text)});
  return status_prepared;
}
