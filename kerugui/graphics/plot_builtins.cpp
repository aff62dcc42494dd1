// Plots of the command language's own two-dimensional arrays in the current graphics
// window: contour lines and false-colour surfaces.
#include <algorithm>
#include <cstddef>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/contour_plot.h"
#include "graphics/gfx_window.h"
#include "graphics/graphics_builtins.h"
#include "graphics/surface_plot.h"

namespace {

constexpr int slot_contour = 44;
constexpr int slot_surface = 45;
constexpr int no_legend = -1;

// Arguments: listed flag, line style per level, decibels, the data [R][C], level count,
// lowest and highest level, the listed levels, the legend's title message (-1 none).
int contour_builtin() {
  const double_array data = double_array_argument(3);
  if (!data.is_matrix()) return status_shape;
  const bool listed = argument_int(0) != 0;
  int count = argument_int(4);
  const std::span<const double> list = array_argument<const double>(7, ccl_type_double);
  if (listed) {
    count = std::min(count < 1 ? 10 : count, static_cast<int>(list.size()));
    if (count < 1) return status_shape;
  }
  gfx_ensure_output_window();
  if (gfx_cur == nullptr || gfx_cur->held) return status_window_held;
  const row_pointers rows = rows_over(data.data, data.rows, data.columns);
  if (!rows) return status_no_room;
  const int legend = argument_int(8);
  return plot_contour(rows.get(), data.rows, data.columns, count, listed ? 0 : argument_double(5),
                      listed ? 0 : argument_double(6), argument_int(2) != 0, argument_int(1) != 0, legend != no_legend,
                      legend, listed, listed ? list.data() : nullptr);
}

// Arguments: the data [R][C], decibels, lowest and highest value (equal: the data's range),
// the colour scale (else grey), smooth shading (else flat cells), the colour bar. The
// picture is an OpenGL list of the window, viewed with room for the bar when it has one.
int surface_builtin() {
  const double_array data = double_array_argument(0);
  if (!data.is_matrix()) return status_shape;
  gfx_ensure_output_window();
  if (gfx_cur == nullptr || gfx_cur->held) return status_window_held;
  const row_pointers rows = rows_over(data.data, data.rows, data.columns);
  if (!rows) return status_no_room;
  const int window = gfx_output_window;
  const bool bar = argument_int(6) != 0;
  gfx_gl_list(2, window, 1, 0, 0, 0, 0, 0, 0);
  // Without OpenGL the window has said so once; the picture is left out.
  if (!gfx_windows[static_cast<size_t>(window)].gl_context) return 0;
  const int status = plot_surface_gl(rows.get(), data.rows, data.columns, argument_int(1) != 0, argument_double(2),
                                     argument_double(3), argument_int(5) != 0, argument_int(4) != 0, bar);
  // No depth range: a flat picture, seen in parallel projection.
  gfx_gl_list(0, window, 0, bar ? -1.05 : -1.25, bar ? 1.45 : 1.25, -1.25, 1.25, 0, 0);
  return status;
}

}  // namespace

void register_plot_builtins() {
  ccl_builtin_table[slot_contour] = &contour_builtin;
  ccl_builtin_table[slot_surface] = &surface_builtin;
}
