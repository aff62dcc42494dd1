// The oblique view of the wavefront: rays traced along parallel scan lines across the pupil,
// each line's values drawn as a smooth profile, lines further back shifted right and up and
// hidden behind nearer ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/analysis_window.h"
#include "anagraphics/anagraphics.h"
#include "anagraphics/floating_horizon.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/report_frame.h"
#include "anagraphics/wavefront_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr double missing = 1e20;

// The wavefront of a traced ray about the reference, from its image-space point and direction.
double traced_value(const wavefront_reference_terms& t, const ray_record& ray) {
  const ray_record& c = chief_ray;
  const double n = t.n_image;
  if (afocal_mode)
    return ray.opd +
           n * ((c.pos[0] - ray.pos[0]) * t.x + (c.pos[1] - ray.pos[1]) * t.y + (c.pos[2] - ray.pos[2]) * t.focus);
  if (ref_sphere_mode == 0)
    return ray.opd +
           n * ((c.dir[0] - ray.dir[0]) * t.x + (c.dir[1] - ray.dir[1]) * t.y + (c.dir[2] - ray.dir[2]) * t.focus);
  const double r = c.ref_sphere_radius;
  double cp[3], a = 0, d = -r * r;
  for (int i = 0; i < 3; ++i) {
    cp[i] = c.pos[i] - ray.pos[i];
    a += cp[i] * ray.dir[i];
    d += cp[i] * cp[i];
  }
  const double root = std::sqrt(std::max(0.0, a * a - d));
  const double den = r > 0 ? -(a + root) : root - a;
  const double s = den != 0 ? d / den : 0;
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = ray.pos[i] - s * ray.dir[i] - (c.pos[i] - r * c.dir[i]);
  double v = ray.opd + n * t.c * (t.y * p[1] + t.x * p[0]);
  if (t.u != 0) v += t.u * (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return v;
}

struct scan_lines {
  bool along_x;
  int b;
  double stretch_x = 1, stretch_y = 1;
  // Pupil point of sample k on line l.
  void point(int l, int k, double& x, double& y) const {
    const double across = -1 + 2.0 * l / b, along = -1 + 2.0 * k / b;
    if (along_x) {
      x = along * stretch_x;
      y = across * stretch_y;
    } else {
      x = -across * stretch_x;
      y = along * stretch_y;
    }
  }
};

}  // namespace

int plot_wavefront_oblique() {
  if (open_analysis_window() != 0) return status_window_held;
  const int kind = argument_int(1), number = argument_int(3);
  if (check_wavefront_wavelength(number) != 0) return status_prepared;
  const int w = spot_wavelength_of(number);
  if (number != 0 && spot_counts[w] <= 0) {
    msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }
  if (afocal_mode && kind == wavefront_ref_best_focus) {
    msg_format(-2310);
    return status_prepared;
  }
  int b = argument_int(6);
  b = even_grid_lines(b);
  if (const int status = check_picture_grid(b, argument_int(6)); status != 0) return status;

  const double focus_argument = argument_double(5);
  wavefront_reference_terms t =
      kind == wavefront_ref_best_focus ? wavefront_reference_for(w, wavefront_ref_best_focus, 0, 0, 0)
      : kind == wavefront_ref_given
          ? wavefront_reference_for(w, wavefront_ref_given, 0, 0, focus_argument * chief_frame_cz())
          : wavefront_reference_for(w, wavefront_ref_centroid, 0, 0, focus_argument);

  scan_lines lines{argument_int(2) != 0, b};
  if (!pref_bool(pref_entrance_pup_wvfrnt_coords)) {
    const double q = wavefront_pupil_aspect(w);
    if (std::fabs(q - 1) > 0.1) (q > 1 ? lines.stretch_y : lines.stretch_x) = q > 1 ? q : 1 / q;
  }

  double g = argument_double(4);
  if (std::fabs(g) <= 1e-40) {
    double low = 1e20, high = -1e20;
    const int first = spot_run_start(w);
    for (int i = first; i < first + spot_counts[w]; ++i) {
      const double v = wavefront_value(t, spot_rays[i]);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    stretch_wavefront_range(low, high);
    g = (high - low) * t.waves;
  }
  int status = set_pref_real(pref_graphics_current_scale, g);

  const int saved_command = ccl_command;
  ccl_command = wavefront_frame_code;
  draw_analysis_frame(focus_for_display(t.focus), t.y_chosen, t.x_chosen, g, w);
  ccl_command = saved_command;
  set_perspective_window();
  gfx_colour(-1);
  if (pref_bool(pref_graphics_axes)) draw_perspective_scale(g, lines.along_x);

  const double v = 5120.0 / b;
  std::vector<std::int16_t> heights(static_cast<size_t>(6 * (b + 5)));
  std::vector<double> samples(static_cast<size_t>(b + 5)), resampled(static_cast<size_t>(4 * (b + 5)));
  floating_horizon pen(heights.data(), static_cast<int>(heights.size()), v);
  ray_record ray = chief_ray;
  ray.wavelength = w;
  for (int l = 0; l <= b; ++l) {
    if (pref_bool(pref_check_escape) && report_escape_poll()) {
      gfx_flush(0);
      return status_cancelled;
    }
    const double base = 14000.0 * l / b;
    gfx_move(2 * l * v, base);
    for (int k = 0; k <= b; ++k) {
      double x, y;
      lines.point(l, k, x, y);
      samples[k] = missing;
      if (x * x + y * y >= 1) continue;
      ray.fxrf = x;
      ray.fyrf = y;
      ray.error = 0;
      ray.mode = 4;
      trace_ray(ray);
      if (ray.error == 0) samples[k] = (traced_value(t, ray) - t.chief_opd) * t.waves;
    }
    std::fill(resampled.begin(), resampled.end(), missing);
    for (int k0 = 0; k0 <= b;) {
      if (samples[k0] >= missing) {
        ++k0;
        continue;
      }
      int count = 1;
      while (k0 + count <= b && samples[k0 + count] < missing) ++count;
      status = plot_curves(count, 0, 1, 4, 2 * g, 2, 0, &samples[k0], &resampled[4 * k0]);
      k0 += count;
    }
    for (int m = 0; m <= 4 * b; ++m) {
      const int q = m + 2 * l;
      const double s = resampled[m], y = s < missing ? base + 10000 * s : base;
      m == 0 ? pen.start(q, q * v, y, true) : pen.point(q, q * v, y);
    }
    pen.settle(4 * b + 2 * l + 1, base);
    gfx_draw((4 * b + 2 * l) * v, base);
  }
  gfx_flush(0);
  if (status != 0) {
    msg_format(status);
    return status_prepared;
  }
  return 0;
}
