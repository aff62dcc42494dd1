// Each graphics window may name a procedure that runs on a mouse gesture in it, with the two
// points of the gesture in user coordinates.
#include "graphics/window_controls.h"

#include <array>
#include <cstdio>

#include "ccl/ccl.h"
#include "graphics/gfx_window.h"

namespace {

constexpr std::size_t procedure_name_limit = 15;

std::array<std::string, gfx_window_count> mouse_procedures;

void mouse_procedure_callback(double x1, double y1, double x2, double y2) {
  if (gfx_output_window < 1) return;
  char line[80];
  std::snprintf(line, sizeof line, "%s %12.5e %12.5e %12.5e %12.5e",
                mouse_procedures[static_cast<std::size_t>(gfx_output_window)].c_str(), x1, y1, x2, y2);
  ccl_execute_string(line, 0);
}

}  // namespace

void (*gfx_toggle_colours_hook)(int n) = nullptr;

int gfx_set_mouse_procedure(const std::string& name) {
  if (const int refused = name.empty() ? 0 : ccl_refuse_unless_name(name)) return refused;
  if (gfx_output_window < 1) return 0;
  mouse_procedures[static_cast<std::size_t>(gfx_output_window)] = name.substr(0, procedure_name_limit);
  gfx_window_set_callback(mouse_procedure_callback);
  return 0;
}
