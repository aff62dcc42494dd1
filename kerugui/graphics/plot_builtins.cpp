// Plots of the command language's own data in the current graphics window: contour lines
// and false-colour surfaces of two-dimensional arrays, and the natural spline through the
// points of two general arrays.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/contour_plot.h"
#include "graphics/gfx_window.h"
#include "graphics/graphics_builtins.h"
#include "graphics/spline_plot.h"
#include "graphics/surface_plot.h"

namespace {

constexpr int slot_contour = 44;
constexpr int slot_surface = 45;
constexpr int slot_spline = 46;
constexpr int code_plot = 189, code_fit = 190, code_value = 191;
// The general arrays that hold the spline's abscissae and ordinates, and their length.
constexpr int spline_abscissae = 57, spline_ordinates = 58;
constexpr int spline_point_limit = 4000;
constexpr int status_no_spline = -193;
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
  // No depth range: a flat picture, seen in parallel projection, wide enough for the bar's
  // labels in a square window.
  const surface_range range = surface_plot_range(rows.get(), data.rows, data.columns, argument_int(1) != 0,
                                                 argument_double(2), argument_double(3));
  const double right = bar ? std::max(1.45, surface_labels_right(range) + 0.04) : 1.25;
  gfx_gl_list(0, window, 0, bar ? -1.05 : -1.25, right, -1.25, 1.25, 0, 0);
  return status;
}

// A natural spline through the first points of the general arrays: knots and second
// derivatives.
struct spline_points {
  std::vector<double> x, y, y2;
  int count() const { return static_cast<int>(x.size()); }
};

// The one spline kept for evaluation; empty until a fit succeeds.
spline_points kept_spline;

// Fits the first n points (at most the arrays' length); a refused fit leaves no points. A
// spline needs a point: a count below one is refused, not taken as an empty fit.
int fit_general_arrays(int n, spline_points& s) {
  s = spline_points{};
  if (n < 1) return ccl_refuse_with_limit(status_below_limit, 1);
  const auto* x = static_cast<const double*>(ccl_app_variables[spline_abscissae].address);
  const auto* y = static_cast<const double*>(ccl_app_variables[spline_ordinates].address);
  n = std::min(n, spline_point_limit);
  if (!x || !y) return 0;
  spline_points fitted{{x, x + n}, {y, y + n}, std::vector<double>(static_cast<std::size_t>(n))};
  const int status = spline_fit_natural(fitted.x.data(), fitted.y.data(), n, fitted.y2.data());
  if (status == 0) s = std::move(fitted);
  return status;
}

// Code 189 plots the spline through the first n points with the given steps per interval
// (swapped: drawn vertically); 190 fits it and keeps it; 191 is the kept spline's value.
int spline_builtin() {
  switch (ccl_command) {
    case code_plot: {
      gfx_ensure_output_window();
      if (gfx_cur == nullptr || gfx_cur->held) return status_window_held;
      spline_points s;
      if (const int status = fit_general_arrays(argument_int(0), s); status != 0) return status;
      if (s.count() == 0) return 0;
      return plot_spline(s.x.data(), s.y.data(), s.y2.data(), s.count(), argument_int(1), argument_int(2));
    }
    case code_fit: return fit_general_arrays(argument_int(0), kept_spline);
    case code_value: {
      if (kept_spline.count() == 0) return status_no_spline;
      const spline_points& s = kept_spline;
      // One knot is a constant: no interval brackets it.
      double value = s.y[0];
      if (s.count() > 1)
        if (const int status = spline_eval(s.x.data(), s.y.data(), s.y2.data(), s.count(), argument_double(0), value);
            status != 0)
          return status;
      ccl_return_double(value);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

void register_plot_builtins() {
  ccl_builtin_table[slot_contour] = &contour_builtin;
  ccl_builtin_table[slot_surface] = &surface_builtin;
  ccl_builtin_table[slot_spline] = &spline_builtin;
  kept_spline = spline_points{};
}
