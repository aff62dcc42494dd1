// The diffraction spread function around the spot centroid as a stack of line profiles seen
// obliquely, front profiles hiding what lies behind them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/profile_stack.h"
#include "anagraphics/spread_request.h"
#include "anagraphics/spread_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

namespace {

constexpr int front_end_row = 818;
constexpr int fewest_points = 2;
constexpr int msg_peak_between_samples = -2406;
constexpr int resampling_steps = 8;
constexpr char title[] = "Spread Function";

}  // namespace

int plot_spread_function() {
  const int window = open_analysis_window();
  if (window != 0) return window;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  spread_wavelength w;
  if (const int status = read_spread_wavelength(1, 2, w); status != 0) return status;
  const bool along_x = argument_int(0) != 0;
  const double width = argument_double(3);
  const int points = argument_int(4);
  const double focus = argument_double(5);
  const double normaliser_argument = argument_double(6);
  const double normaliser = std::fabs(normaliser_argument) < 1e-40 ? 1 : normaliser_argument;
  // Fewer than two points leave no column width; an odd count gains one.
  const int m = std::max(fewest_points, even_grid_lines(points));
  if (const int status = check_picture_grid(m, points); status != 0) return status;
  // The samples of a profile fall at 4i/m of its half-width from its start: only a multiple
  // of four puts one on the centre, where the peak stands, and the others draw it flat.
  if (m % 4 != 0) {
    sink::msg_print(msg_peak_between_samples, {points, m});
    sink::print_newline();
  }

  if (w.all) {
    if (ccl_value* v = builtin_argument_mut(2)) v->origin = -1;
  }
  const redraw_plan redraw = plan_redraw();
  const double s = spread_half_width(width, w);
  // The patch's corners are the farthest points the phasor sums are taken at.
  spot_diffraction_lattice lattice(w.index, {focus}, std::sqrt(2.0) * s);
  if (lattice.status() != 0) return lattice.status();
  double cx = 0, cy = 0;
  spot_centroid(w.index, cy, cx, focus);

  draw_analysis_frame(focus, cy, cx, pref_real(pref_graphics_current_scale), w.index);
  set_profile_stack_window();
  gfx_colour(-1);
  const double dx = 5120.0 / m;
  profile_stack stack(6 * m + 30, dx);
  if (pref_bool(pref_graphics_axes)) stack.draw_axes(along_x ? "X" : "Y", 0.25 * normaliser);

  std::vector<double> samples(static_cast<std::size_t>(m / 2 + 1));
  std::vector<double> profile(static_cast<std::size_t>(4 * m + 1));
  int status = 0;
  double phase = 0;
  for (int j = 0; j <= m; ++j) {
    const double u = 1 - 2.0 * j / m;
    for (int i = 0; i <= m / 2; ++i) {
      const double t = -1 + 4.0 * i / m;
      const double x = along_x ? cx + s * t : cx + s * u;
      const double y = along_x ? cy - s * u : cy + s * t;
      samples[static_cast<std::size_t>(i)] = point_intensity(w.index, false, x, y, focus, phase);
    }
    status = plot_curves(static_cast<int>(samples.size()), 0, 1, resampling_steps, 0.6 * normaliser, 2, 0,
                         samples.data(), profile.data());
    if (status == 1) status = 0;
    stack.draw(profile, j + 1, 10000.0 * j / m);
  }
  gfx_flush(0);
  if (status != 0) {
    sink::msg_format(status, {});
    status = status_prepared;
  }
  lattice.finish();
  store_redraw(redraw, front_end_row, 13,
               {stored_int(1, 1), stored_int(2, 0), stored_int(4, w.all ? 1 : 0),
                w.all ? stored_value{5, {}} : stored_int(5, w.index + 1), stored_double(8, focus),
                stored_int(9, argument_int(0)), stored_double(10, width), stored_int(11, points),
                stored_double(13, std::fabs(normaliser_argument))},
               title);
  return status;
}
