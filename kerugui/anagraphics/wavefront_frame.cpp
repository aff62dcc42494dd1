// The frame of the spot, pupil-map and wavefront windows: header with the field, focus and
// reference offset, the spot or wavefront statistics of the plotted wavelength, and the
// square plot window with its box.
#include <cmath>
#include <span>

#include "anagraphics/plot_frames.h"
#include "analysis/analysis.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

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
  const double mc = chief_ray.dir[2];
  // The sphere about the chief ray's point at the focus: the offset taken from it.
  const image_offset chief = chief_ray_point_at_focus(focus);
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
      const double xs = dx - chief.x, ys = dy - chief.y;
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

// The spot frame's reference point: the chief ray's image point at the focus shift, plus
// the spot centroid unless the rays are measured from the chief ray (argument 1 is 1).
void spot_reference_point(double focus, int wavelength, double& px, double& py) {
  px = py = 0;
  if (wavelength < 0) return;
  chief_image_point(px, py);
  const image_offset chief = chief_ray_point_at_focus(focus);
  px += chief.x;
  py += chief.y;
  if (argument_int(0) == 1) return;
  const double t = focus * chief_frame_cz();
  px += spot_moments[mom_mean_dx] + t * spot_moments[mom_mean_dx_slope];
  py += spot_moments[mom_mean_dy] + t * spot_moments[mom_mean_dy_slope];
}

// The right header cell, less a margin.
constexpr double right_cell = 0.22;

void spot_legend() {
  if (argument_int(1) != 0) msg_plot_in_cell(-2295, {wavelength_legend(2).c_str()}, right_cell);
  else if (afocal_mode) msg_plot_in_cell(-2385, {"radians"}, right_cell);
  else if (const std::string unit = lens_unit_label(); !unit.empty())
    msg_plot_in_cell(-2385, {unit.c_str()}, right_cell);
  else msg_plot_in_cell(-2384, {number_text(lens_unit_mm, 6).c_str()}, right_cell);
}

// A side figure, its name above its value: centred in the strip between the window's edge
// and the box's side (side -1 left, +1 right), drawn smaller when the strip is narrow.
void side_label(int side, double box, double y, int n, const std::string& value) {
  gfx_view_rect u;
  gfx_window(2, 0, u);
  const double edge = side < 0 ? u.x_min : u.x_max;
  gfx_move((edge + side * box) / 2, y);
  gfx_text_font(4, 0);
  msg_plot_in_cell(n, {"\n" + value}, 0.9 * std::fabs(edge - side * box) / (u.x_max - u.x_min));
}

double spread(double second, double cross, double slope2, double t) {
  const double v = afocal_mode ? slope2 : second + t * (2 * cross + t * slope2);
  const double s = v > 0 ? std::sqrt(v) : 0;
  return s < 1e-10 ? 0 : s;
}

// Scale labels at the box corners and the RMS spot figures at the sides.
void spot_side_labels(double focus) {
  set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1);
  const double scale = pref_real(pref_graphics_current_scale);
  plot_message_at(1, 1, 22, -2309, {number_text(scale, 6).c_str()});
  plot_message_at(1, -1, 22, -2309, {number_text(-scale, 6).c_str()});
  const double t = focus * chief_frame_cz();
  const double sy = spread(spot_moments[mom_var_dy], spot_moments[mom_cov_dy], spot_moments[mom_var_dy_slope], t);
  const double sx = spread(spot_moments[mom_var_dx], spot_moments[mom_cov_dx], spot_moments[mom_var_dx_slope], t);
  double r = std::sqrt(sx * sx + sy * sy);
  if (r < 1e-10) r = 0;
  const double airy = spot_wavelength_slot(spot_wavelength) ? airy_radius[spot_wavelength] : 0;
  side_label(-1, 1.0, 0.45, -2382, number_text(r, 7));
  side_label(-1, 1.0, -0.25, -2383, number_text(airy, 7));
  side_label(1, 1.0, 0.45, -2390, number_text(sy, 7));
  side_label(1, 1.0, -0.25, -2391, number_text(sx, 7));
}

// The wavelength number of a perspective's title: the command's own (argument 3, the spot
// wavelength for 0) for 810 and 811, the index's for 838 and 839; past the wavelengths for
// a plot of all of them.
int perspective_label_number(int code, int wavelength) {
  const int most = pref_int(pref_max_wavelengths);
  if (wavelength >= most) return most + 1;
  if (code == 838 || code == 839) return wavelength + 1;
  const int given = argument_int(2);
  return given != 0 ? given : spot_wavelength + 1;
}

}  // namespace

void draw_analysis_frame(double focus, double dy, double dx, double scale, int wavelength) {
  if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
  const int code = ccl_command;
  const bool wavefront = code == 814 || code == 815;
  const bool spot = code == 813;
  const bool perspective = code == 810 || code == 811 || code == 838 || code == 839;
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
      msg_plot_title(map_form ? -2300 : -2299, {title.c_str(), k + 1}, 0.46);
    } else if (spot) {
      spot_reference_point(focus, wavelength, px, py);
      msg_plot_title(-2298, {title.c_str()}, 0.46);
    } else if (perspective) {
      chief_image_point(px, py);
      px += dx, py += dy;
      const int e = perspective_label_number(code, wavelength);
      if (e < pref_int(pref_max_wavelengths)) msg_plot_title(-2301, {title.c_str(), e}, 0.46);
      else msg_plot_title(-2377, {title.c_str()}, 0.46);
    }
    double d = std::sqrt(px * px + py * py);
    if (d < 1e-10) d = 0;
    // The middle cell holds this text alone: it takes both lines rather than shrink.
    gfx_move(0.625, 0.95);
    gfx_text_font(4, 0);
    text_out_in_cell(
        format_message(msg_text(-2302), {number_text(chief_ray.fby, 5).c_str(), number_text(chief_ray.fbx, 5).c_str(),
                                         number_text(focus, 6).c_str()}),
        right_cell, "  ");
    // The texts that follow continue on the cell's second line.
    band_row_text_size();
    plot_message_in_cell(0.875, 0.95, 4, -2303, {number_text(d, 7) + "\n"}, right_cell);
    gfx_text_font(4, 0);
    band_row_text_size();
    if (spot) {
      spot_legend();
    } else if (wavefront && !map_form) {
      msg_plot_in_cell(-2304, {number_text(scale, 6).c_str()}, right_cell);
      plot_message_at(0, 0.88, 23, -2305, {number_text(dx, 7).c_str()});
      gfx_text_font(23, 0);
      msg_plot(-2306, {number_text(dy, 7).c_str()});
      plot_message_at(1, 0.88, 29, -2388, {number_text(stats.pv, 7).c_str()});
      gfx_text_font(29, 0);
      msg_plot(-2389, {number_text(stats.rms, 7).c_str()});
    } else if (map_form) {
      msg_plot_in_cell(-2307, {number_text(scale, 6).c_str()}, right_cell);
    } else if (perspective) {
      msg_plot_in_cell(-2308, {number_text(scale, 6).c_str()}, right_cell);
    }
  }
  const int equal = spot || map_form || code == 823 || code == 825;
  set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, equal);
  if (pref_bool(pref_graphics_axes) && !(wavefront && !map_form) && !perspective) {
    // A colour map's cells reach 1.075 (plot_grid_map): its box goes round them, the grid
    // maps report's panels' too.
    constexpr int grid_maps_report = 453;
    const double s = map_form || code == 823 || code == grid_maps_report ? 1.075 : 1.0;
    gfx_move(-s, -s);
    gfx_draw(-s, s);
    gfx_draw(s, s);
    gfx_draw(s, -s);
    gfx_draw(-s, -s);
  }
  if (spot && labels) spot_side_labels(focus);
  if (map_form && labels) {
    set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1);
    side_label(-1, 1.075, 0.3, -2386, number_text(stats.pv, 7));
    side_label(-1, 1.075, -0.25, -2387, number_text(stats.rms, 7));
  }
}
