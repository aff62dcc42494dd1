// The frame of the pupil-map and wavefront windows: header with the field, focus and
// reference offset, the wavefront statistics of the plotted wavelength, and the square
// plot window with its box.
#include <cmath>
#include <span>

#include "anagraphics/plot_frames.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_store.h"
#include "ccl/ccl_values.h"
#include "graphics/gfx_window.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "raytrace/ray_trace.h"

namespace {

struct wavefront_statistics {
  double pv = 0, rms = 0;
};

// P-V and RMS of wavelength k about the reference offset (dx, dy) at the focus shift; a
// half-pupil ray also stands for its mirror image.
wavefront_statistics frame_statistics(int k, double focus, double dx, double dy) {
  wavefront_statistics out;
  if (k < 0 || !spot_wavelength_slot(k)) return out;
  const double n = image_space_index(k), t = focus * chief_frame_cz();
  const double kc = chief_ray.dir[0], lc = chief_ray.dir[1], mc = chief_ray.dir[2];
  double low = 1e20, high = -1e20, s1 = 0, s2 = 0, count = 0;
  const int first = spot_run_start(k);
  for (int i = first; i < first + spot_counts[k]; ++i) {
    const spot_ray& r = spot_rays[i];
    double a = r.opd, b = 0;
    if (afocal_mode) {
      a += n * dy * r.pupil_y;
      b = n * dx * r.pupil_x;
    } else if (ref_sphere_mode == 0) {
      a += n * (dy * r.dir_y + t * r.dir_z);
      b = n * dx * r.dir_x;
    } else if (std::fabs(mc) > 1e-40) {
      const double xs = dx - t * kc / mc, ys = dy - t * lc / mc;
      double c = chief_ray.ref_sphere_radius + t / mc;
      if (std::fabs(c) > 1e-40) c = 1 / c;
      const double u = 0.5 * n * (1 / chief_ray.ref_sphere_radius - c);
      a += c * n * ys * r.pupil_y;
      if (std::fabs(u) > 1e-40) a += u * (r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z);
      b = c * n * xs * r.pupil_x;
    }
    const double values[2] = {a + b, a - b};
    for (const double v : std::span(values, spot_half_pupil ? 2 : 1)) {
      low = std::fmin(low, v);
      high = std::fmax(high, v);
      s1 += v;
      s2 += v * v;
      count += 1;
    }
  }
  const double f = opd_in_waves ? lens_unit_mm * 1000 / wavelength_table[k].wavelength : 1.0;
  if (count > 0) {
    const double variance = f * f * ((s2 - s1 * s1 / count) / count);
    out.rms = variance >= 0 ? std::sqrt(variance) : 0;
  }
  out.pv = f * (high - low);
  return out;
}

void chief_image_point(double& x, double& y) {
  const bool framed = chief_ray_coordinates && chief_ray.chief_ray_frame != nullptr;
  x = framed ? chief_ray.chief_ray_frame->origin[0] : chief_ray.pos[0];
  y = framed ? chief_ray.chief_ray_frame->origin[1] : chief_ray.pos[1];
}

}  // namespace

void draw_analysis_frame(double focus, double dy, double dx, double scale, int wavelength) {
  if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
  const int code = ccl_command;
  const bool wavefront = code == 814 || code == 815;
  const bool map_form = wavefront && wavelength >= 200;
  const int k = map_form ? wavelength - 200 : wavelength;
  const bool labels = pref_bool(pref_graphics_labels);
  wavefront_statistics stats;
  if (wavefront && labels) stats = frame_statistics(k, focus, dx, dy);
  if (labels) {
    draw_header_band({0.5, 0.75});
    gfx_move(0.25, 0.95);
    const std::string title = title_text_settings(32);
    double px = 0, py = 0;
    if (wavefront) {
      chief_image_point(px, py);
      if (map_form) px += dx, py += dy;
      msg_plot(map_form ? -2300 : -2299, {title.c_str(), k + 1});
    }
    double d = std::sqrt(px * px + py * py);
    if (d < 1e-10) d = 0;
    plot_message_at(0.625, 0.95, 4, -2302,
                    {number_text(chief_ray.fby, 5).c_str(), number_text(chief_ray.fbx, 5).c_str(), number_text(focus, 6).c_str()});
    plot_message_at(0.875, 0.95, 4, -2303, {number_text(d, 7).c_str()});
    gfx_text_font(4, 0);
    if (wavefront && !map_form) {
      msg_plot(-2304, {number_text(scale, 6).c_str()});
      plot_message_at(0, 0.88, 23, -2305, {number_text(dx, 7).c_str()});
      gfx_text_font(23, 0);
      msg_plot(-2306, {number_text(dy, 7).c_str()});
      plot_message_at(1, 0.88, 29, -2388, {number_text(stats.pv, 7).c_str()});
      gfx_text_font(29, 0);
      msg_plot(-2389, {number_text(stats.rms, 7).c_str()});
    } else if (map_form) {
      msg_plot(-2307, {number_text(scale, 6).c_str()});
    }
  }
  const int equal = map_form || code == 823 || code == 825;
  set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, equal);
  if (pref_bool(pref_graphics_axes) && !(wavefront && !map_form)) {
    const double s = map_form || code == 823 ? 1.075 : 1.0;
    gfx_move(-s, -s);
    gfx_draw(-s, s);
    gfx_draw(s, s);
    gfx_draw(s, -s);
    gfx_draw(-s, -s);
  }
  if (map_form && labels) {
    set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1);
    plot_message_at(-1.525, 0.3, 4, -2386, {number_text(stats.pv, 7).c_str()});
    plot_message_at(-1.525, -0.25, 4, -2387, {number_text(stats.rms, 7).c_str()});
  }
}
