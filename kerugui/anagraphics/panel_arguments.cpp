#include "anagraphics/panel_arguments.h"

#include <cstdint>

#include "anagraphics/plot_frames.h"
#include "ccl/ccl.h"

double panel_array_element(int argument, int k) {
  const ccl_value* v = builtin_argument(argument);
  if (!v || v->dim1 <= 0 || !v->value.p || k < 0 || static_cast<std::size_t>(k) >= element_count(v)) return 0;
  switch (v->type) {
    case ccl_type_double: return static_cast<const double*>(v->value.p)[k];
    case ccl_type_int: return static_cast<const std::int32_t*>(v->value.p)[k];
    case ccl_type_char: return static_cast<const signed char*>(v->value.p)[k];
    default: return 0;
  }
}

int panel_array_kind(int argument, int k) {
  const double v = panel_array_element(argument, k);
  return v >= 0 && v < 256 ? static_cast<int>(v) : -1;
}

bool panel_array_holds(int argument, int count) {
  const ccl_value* v = builtin_argument(argument);
  return v && v->dim1 > 0 && v->value.p && element_count(v) >= static_cast<std::size_t>(count);
}

void set_panel_result(ccl_value* v, int k, double x) {
  if (!v || v->dim1 <= 0 || !v->value.p || k < 0 || static_cast<std::size_t>(k) >= element_count(v)) return;
  if (v->type == ccl_type_double) static_cast<double*>(v->value.p)[k] = x;
}

void set_panel_result(ccl_value* v, double x) {
  if (!v || v->dim1 != 0) return;
  if (v->type == ccl_type_double) v->value.d = x;
}

gfx_view_rect panel_viewport(double x0, double x1, double y0, double y1, int i, int count) {
  if ((x0 == 0 && x1 == 0) || (y0 == 0 && y1 == 0))
    return {0.05 + 0.9 * i / count, 0.05 + 0.9 * (i + 1) / count, 0.55, 1.0, 0};
  return {x0, x1, y0, y1, 0};
}

void draw_unavailable_panel() {
  set_equal_scale_window(-1, 1, -1, 1, 1);
  gfx_move(0, 0);
  gfx_text_font(32, 0);
  gfx_colour(1);
  gfx_text_size(2, 0, 0);
  msg_plot(-2295, {"N/A"});
}
