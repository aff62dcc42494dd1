// The wavefront window: the level chart, one character per spot ray telling its wavefront
// value in steps of a scale, or the oblique view; and its variant run from the settings.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/wavefront_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int wavefront_row = 820;

bool whole_viewport(const gfx_view_rect& v) {
  const auto unit = [](double a, double b) { return std::fabs(a) <= 1e-40 && std::fabs(b - 1) <= 1e-40; };
  return unit(v.x_min, v.x_max) && unit(v.y_min, v.y_max);
}

// Fits the window around the traced pupil in reference-sphere units; the character height
// follows the pupil's shape.
void fit_pupil_window(int w, double& height) {
  double e = -1, f = -1;
  const int first = spot_run_start(w);
  for (int i = first; i < first + spot_counts[w]; ++i) {
    e = std::max(e, std::fabs(spot_rays[i].pupil_x));
    f = std::max(f, std::fabs(spot_rays[i].pupil_y));
  }
  const double lx = spot_pupil_half_width_x[w], ly = spot_pupil_half_width_y[w];
  if (!(e > 0 && f > 0 && lx > 0 && ly > 0)) return;
  const double m = std::max(e / lx, f / ly);
  if (2.4 * m > 1e-40) set_equal_scale_window(-1.2 * m, 1.2 * m, -1.1 * m, 1.4 * m, 1);
  if (std::fabs((ly * e) / (lx * f) - 1) > 0.1) height *= std::min(e / f, f / e);
  if (extended_aperture_mode) height *= 0.5;
}

}  // namespace

std::string wavefront_level_character(double steps) {
  const double u = std::clamp(steps, -1e6, 1e6);
  const int n = u >= 0 ? static_cast<int>(std::floor(u + 0.5)) : -static_cast<int>(std::floor(0.5 - u));
  if (n > 15) return "+";
  if (n < -26) return "-";
  return std::string(1, static_cast<char>(n >= 0 ? 48 + n : 64 - n));
}

int wavefront_level_pen(double steps) {
  const double u = std::clamp(steps, -1e6, 1e6);
  const int n = u >= 0 ? static_cast<int>(std::floor(u + 0.5)) : -static_cast<int>(std::floor(0.5 - u));
  return std::abs(n) % 8 + 1;
}

int plot_wavefront_levels() {
  if (open_analysis_window() != 0) return status_window_held;
  const int number = argument_int(3);
  if (check_wavefront_wavelength(number) != 0) return status_prepared;
  const int w = spot_wavelength_of(number);
  if (number != 0 && spot_counts[w] < 1) {
    msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }
  const wavefront_reference_terms t = wavefront_reference_for(w, wavefront_ref_centroid, 0, 0, argument_double(5));
  const int first = spot_run_start(w), count = spot_counts[w];
  double scale = argument_double(4);
  if (std::fabs(scale) <= 1e-40) {
    double low = 1e20, high = -1e20;
    for (int i = first; i < first + count; ++i) {
      const double v = wavefront_value(t, spot_rays[i]);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    stretch_wavefront_range(low, high);
    scale = (high - low) * t.waves / 8;
  }
  if (std::fabs(scale) < 1e-40) scale = 1e-40;

  const int saved_command = ccl_command;
  ccl_command = wavefront_frame_code;
  draw_analysis_frame(focus_for_display(t.focus), t.y_chosen, t.x_chosen, scale, w + 200);
  ccl_command = saved_command;

  gfx_view_rect v;
  gfx_window(2, 1, v);
  double height = 20 / spot_grid_divisions * (v.extra == 0 ? 1 : v.extra);
  if (!whole_viewport(v)) height *= 1.5;
  const bool lattice = pref_bool(pref_entrance_pup_wvfrnt_coords);
  if (!lattice) fit_pupil_window(w, height);

  gfx_colour(-1);
  for (int i = first; i < first + count; ++i) {
    const spot_ray& r = spot_rays[i];
    const double x = lattice ? r.lattice_x * pupil_lattice_unit : r.pupil_x;
    const double y = lattice ? r.lattice_y * pupil_lattice_unit : r.pupil_y;
    const double steps = wavefront_value(t, r) * t.waves / scale;
    const std::string c = wavefront_level_character(steps);
    gfx_colour(wavefront_level_pen(steps));
    const double places[2] = {x, -x};
    for (const double place : std::span(places, spot_half_pupil ? 2 : 1)) {
      gfx_move(place, y);
      gfx_text_font(5, 0);
      gfx_text_size(height, 0, 0);
      msg_plot(-2295, {c.c_str()});
    }
  }
  return 0;
}

namespace {

int draw_wavefront() { return argument_int(0) != 0 ? plot_wavefront_oblique() : plot_wavefront_levels(); }

}  // namespace

int plot_wavefront() {
  const int computed = ensure_spot_diagram();
  if (computed != 0) return computed;
  if (open_analysis_window() != 0) return status_window_held;
  const redraw_plan plan = plan_redraw();
  const int status = draw_wavefront();
  if (plan.store) {
    const int number = argument_int(3) == 0 ? spot_wavelength + 1 : argument_int(3);
    if (argument_int(0) != 0)
      store_redraw(
          plan, wavefront_row, 7,
          {stored_int(1, 1), stored_int(2, argument_int(1)), stored_int(3, argument_int(2)), stored_int(4, number),
           stored_double(5, argument_double(4)), stored_double(6, argument_double(5)), stored_int(7, argument_int(6))},
          "Wavefront");
    else
      store_redraw(plan, wavefront_row, 6,
                   {stored_int(1, 0), stored_int(4, number), stored_double(5, argument_double(4)),
                    stored_double(6, argument_double(5))},
                   "Wavefront");
  }
  return status;
}

int plot_wavefront_ext() {
  const int computed = ensure_spot_diagram();
  if (computed != 0) return computed;
  const nested_drawing_scope scope;
  ccl_command = wavefront_frame_code;
  submit_current_command();
  const int again = ensure_spot_diagram();
  if (again != 0) return again;
  return draw_wavefront();
}
