// Sliders of command-language programs: each runs a procedure of the user's, named when
// the slider is defined, with its key and the new value.
#include <array>
#include <cstdio>

#include "ccl/ccl.h"
#include "graphics/sliders.h"
#include "textout/textout.h"

namespace {

constexpr int procedure_name_limit = 15;
constexpr int message_name_too_long = -2463;

std::array<std::string, slider_capacity> slider_procedures;

int slider_procedure_callback(int slider, int key, double value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %d %s", slider_procedures[static_cast<size_t>(slider)].c_str(), key,
                format_number(value, 2, 0));
  return ccl_execute_string(line, 0);
}

}  // namespace

int slider_define_procedure(int kind, int track, int key, const std::string& caption, const std::string& procedure,
                            double minimum, double maximum, double value, int count, const std::string& file) {
  if (procedure.size() > procedure_name_limit) return message_name_too_long;
  // No name: the slider runs no procedure of its own.
  if (const int refused = procedure.empty() ? 0 : ccl_refuse_unless_name(procedure)) return refused;
  const int slider =
      slider_define(kind, track, key, caption, &slider_procedure_callback, minimum, maximum, value, count, file);
  if (slider >= 0) slider_procedures[static_cast<size_t>(slider)] = procedure;
  return slider;
}
