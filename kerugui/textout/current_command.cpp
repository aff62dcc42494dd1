// The running command composed back into a line: front-end built-ins rewrite their command
// and arguments into those of a specific command, and the history keeps that line.
#include <string>

#include "ccl/ccl_values.h"
#include "ccl/name_lookup.h"
#include "textout/textout.h"

namespace {

constexpr std::size_t line_limit = 255;

std::string argument_text(const ccl_value& v) {
  switch (v.type) {
    case ccl_type_int:
      return std::to_string(v.value.i);
    case ccl_type_double:
      return format_number(v.value.d, 2, 0);
    case ccl_type_char:
      return v.value.p ? "\"" + std::string(static_cast<const char*>(v.value.p)) + "\"" : std::string("\"\"");
    default:
      return {};
  }
}

}  // namespace

std::string compose_command_text() {
  std::string text = command_full_name(ccl_command);
  for (int k = 0; k < ccl_nargs; ++k) {
    const ccl_value* v = ccl_args ? ccl_args[k] : nullptr;
    if (!v || v->origin < 0) continue;
    text += ' ';
    text += argument_text(*v);
  }
  if (text.size() > line_limit) text.resize(line_limit);
  return text;
}

void submit_current_command() {
  const std::string text = compose_command_text();
  if (echo_pending == 0) return;
  // A line already echoed stays echoed; only the line the history keeps changes.
  const int echoed = echo_pending;
  submit_command_line(text.c_str());
  if (echoed < 0 && echo_pending > 0) echo_pending = echoed;
}
