// The running command composed back into a line: front-end built-ins rewrite their command
// and arguments into those of a specific command, and the history keeps that line.
#include <cctype>
#include <string>

#include "ccl/ccl.h"
#include "textout/textout.h"

namespace {

constexpr std::size_t line_limit = 255;
constexpr int style_full_precision = 2;

// A required choice written as the key of its item (its name when it has none); false when
// the argument is left out (the "@" head of a list).
bool choice_text(int n, const ccl_value& v, std::string& out) {
  ccl_load_argument_list(n);
  const int k = ccl_find_choice(v);
  if (k < 0) {
    out = "*";
    return true;
  }
  std::string key = ccl_list[k].name ? ccl_list[k].name : "";
  if (!key.empty() && key[0] == '{') {
    key.erase(0, 1);
    if (const auto close = key.find('}'); close != std::string::npos) key.resize(close);
  }
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (k == 0 && ccl_list_count >= 2 && !key.empty() && key[0] == '@') return false;
  out = key.empty() || ccl_is_name(key) ? key : ccl_quoted_text(key);
  return true;
}

std::string argument_text(const ccl_value& v, int kind) {
  switch (v.type) {
    case ccl_type_int: return std::to_string(v.value.i);
    case ccl_type_double: return format_number(v.value.d, style_full_precision, kind);
    case ccl_type_char:
      if (v.dim1 == 0) return std::to_string(static_cast<signed char>(v.value.c));
      return ccl_quoted_text(v.value.p ? static_cast<const char*>(v.value.p) : "");
    default: return {};
  }
}

}  // namespace

std::string compose_command_text_for(int first, int kind) {
  std::string text = command_full_name(ccl_command);
  for (int k = first; k < ccl_nargs; ++k) {
    const ccl_value* v = ccl_args ? ccl_args[k] : nullptr;
    if (!v || v->origin < 0) continue;
    const int n = ccl_command_arg_descriptor(ccl_command, k);
    const ccl_arg_descriptor* d =
        n >= 2 && n < static_cast<int>(ccl_arg_descriptors.size()) ? &ccl_arg_descriptors[n] : nullptr;
    if (d && d->prompt_style == 2 && (d->choice_source & 0xE000) == 0) break;
    const int list_kind = ccl_argument_list_kind(n);
    std::string piece;
    if (list_kind == 2 || list_kind == 4) {
      if (!choice_text(n, *v, piece)) continue;
    } else {
      piece = argument_text(*v, kind);
    }
    text += ' ';
    text += piece;
  }
  if (text.size() > line_limit) text.resize(line_limit);
  return text;
}

std::string compose_command_text() { return compose_command_text_for(0, 0); }

void submit_current_command() {
  const std::string text = compose_command_text();
  if (echo_pending == 0) return;
  // A line already echoed stays echoed; only the line the history keeps changes.
  const int echoed = echo_pending;
  submit_command_line(text.c_str());
  if (echoed < 0 && echo_pending > 0) echo_pending = echoed;
}
