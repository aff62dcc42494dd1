// Two line profiles of the diffraction spread function through the spot centroid, across y
// and across x, as smooth curves with quarter markers in the spread frame; with a Gaussian
// pupil apodisation also their half widths at 1/e^2 of the peak.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/spread_request.h"
#include "anagraphics/spread_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

namespace {

constexpr int profiles_code = 812;
constexpr int fewest_samples = 5;
constexpr int curve_steps = 8, width_steps = 4;
constexpr char title[] = "Spread Function";

struct profile_request {
  spread_wavelength wavelength;
  double length = 0;
  int samples = 0;
  double focus = 0;
  double normaliser = 1;
};

int read_request(profile_request& r) {
  r.length = argument_double(2);
  r.samples = argument_int(3);
  r.focus = argument_double(4);
  const double f = argument_double(5);
  r.normaliser = std::fabs(f) < 1e-40 ? 1 : f;
  return read_spread_wavelength(0, 1, r.wavelength);
}

struct drawn_profile {
  int status = 0;
  double width = 0;
};

// One profile of n samples v (already in place), in the next pen, with markers of the kind
// at every sample k for which k - offset is a multiple of n/4; and its 1/e^2 width. An
// intensity cannot be negative: where the spline swings below the axis between samples, the
// curve, and the profile the width is read from, run along it.
drawn_profile draw_profile(std::vector<double>& v, double d, double f, int kind, int offset) {
  const int n = static_cast<int>(v.size());
  drawn_profile out;
  gfx_colour(-1);
  const int r = plot_curves(n, 0, 1.0 / (n - 1), curve_steps, f, 0, 0, v.data(), nullptr, true);
  if (r != 0 && r != 1) {
    out.status = r;
    return out;
  }
  const int quarter = n / 4;
  for (int k = 0; k < n; ++k) {
    if ((k - offset) % quarter != 0) continue;
    gfx_move(static_cast<double>(k) / (n - 1), v[static_cast<std::size_t>(k)] / f);
    gfx_marker(kind, 1.25);
  }
  if (!spot_apodised) return out;
  std::vector<double> fine(static_cast<std::size_t>(width_steps * (n - 1) + 1));
  const int s = plot_curves(n, 0, 1.0 / (n - 1), width_steps, f, 2, 0, v.data(), fine.data(), true);
  if (s != 0 && s != 1) {
    out.status = s;
    return out;
  }
  out.width = profile_width_1e2(static_cast<int>(fine.size()), d / width_steps, fine.data());
  return out;
}

}  // namespace

int plot_spread_function_pts() {
  const int window = open_analysis_window();
  if (window != 0) return window;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  profile_request r;
  if (const int status = read_request(r); status != 0) return status;

  const bool all = r.wavelength.all;
  const int index = r.wavelength.index;
  const double g = spread_half_width(r.length, r.wavelength);
  // The profiles run along the axes through the centroid: their ends are the farthest points.
  spot_diffraction_lattice lattice(index, {r.focus}, g);
  if (lattice.status() != 0) return lattice.status();
  double cx = 0, cy = 0;
  spot_centroid(index, cy, cx, r.focus);
  const int n = std::max(fewest_samples, r.samples + (r.samples % 2 == 0 ? 1 : 0));

  if (all) {
    if (ccl_value* v = builtin_argument_mut(1)) v->origin = -1;
  }
  const redraw_plan redraw = plan_redraw();
  draw_spread_plot_frame(g, r.normaliser, r.focus, profiles_code, all, index, 0);

  const double d = 2 * g / (n - 1);
  std::vector<double> v(static_cast<std::size_t>(n));
  double phase = 0;
  for (int k = 0; k < n; ++k)
    v[static_cast<std::size_t>(k)] = point_intensity(index, false, cx, cy - g + k * d, r.focus, phase);
  const drawn_profile across_y = draw_profile(v, d, r.normaliser, 1, 0);
  drawn_profile across_x;
  if (across_y.status == 0) {
    for (int k = 0; k < n; ++k)
      v[static_cast<std::size_t>(k)] = point_intensity(index, false, cx - g + k * d, cy, r.focus, phase);
    across_x = draw_profile(v, d, r.normaliser, 2, n / 8);
  }

  if (pref_bool(pref_graphics_labels) && spot_apodised) {
    gfx_colour(1);
    gfx_move(0, 1);
    const double widths[] = {across_y.width / 2, across_x.width / 2};
    gfx_text_font(23, 0);
    gfx_text_size(0.9, 0, 0);
    msg_plot(-2394);
    for (int i = 0; i < 2; ++i) {
      gfx_text_font(23, 0);
      gfx_text_size(0.9, 0, 0);
      msg_plot(-2395 - i, {number_text(widths[i], 7).c_str()});
    }
  }
  if (ccl_flag_test(flag_spot_diagram_valid)) {
    store_redraw(
        redraw, profiles_code, 6,
        {stored_int(1, all ? 1 : 0), all ? stored_value{2, {}} : stored_int(2, index + 1), stored_double(3, r.length),
         stored_int(4, r.samples), stored_double(5, r.focus), stored_double(6, std::fabs(argument_double(5)))},
        title);
  }
  lattice.finish();
  return across_y.status != 0 ? across_y.status : across_x.status;
}
