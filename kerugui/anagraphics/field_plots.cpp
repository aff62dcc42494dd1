// Field curves, distortion and lateral colour: one value per field fraction of the chief
// ray, plotted across with the field fraction upward.
#include <cmath>
#include <numbers>

#include "anagraphics/anagraphics.h"
#include "anagraphics/field_samples.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/ray_analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int status_lateral_colour_wavelengths = -2281;
constexpr int status_angle_beyond_right_angle = -2440;

int row_curve(const std::vector<double>& row, double scale, int symbol) {
  const int n = static_cast<int>(row.size());
  return plot_curves(n, 0, 1.0 / (n - 1), 5, scale, 1, symbol, row.data(), nullptr);
}

}  // namespace

// Sagittal and tangential focus positions of the chief ray: rows 2w (T) and 2w + 1 (S).
int compute_field_curves(field_plot& plot) {
  const wavelength_span span = wavelengths_of(plot.selection);
  const int n = field_sample_count();
  for (int w = span.first; w <= span.last; ++w) {
    std::vector<double> tangential(static_cast<size_t>(n)), sagittal(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      if (aim_field_chief_ray(static_cast<double>(k) / (n - 1), w, 0) != 0) {
        plot.failed = true;
        continue;
      }
      plot.add(tangential, k, chief_ray.result[5]);
      plot.add(sagittal, k, chief_ray.result[4]);
    }
    plot.rows.push_back(std::move(tangential));
    plot.rows.push_back(std::move(sagittal));
  }
  return 0;
}

namespace {

int draw_field_curves(const field_plot& plot, double scale) {
  gfx_line_style(0);
  int status = 0;
  const bool several = plot.selection != 0;
  for (std::size_t r = 0; r + 1 < plot.rows.size(); r += 2) {
    gfx_colour(-1);
    if (several) gfx_line_style(static_cast<int>(r / 2));
    status = row_curve(plot.rows[r], scale, 1);
    if (!several) gfx_colour(-1);
    status = row_curve(plot.rows[r + 1], scale, 2);
  }
  gfx_line_style(0);
  return status;
}

}  // namespace

namespace {

// The ideal image point of field fraction h on a curved image surface: the axial ray's
// image point moved by h times its field derivative, sent on with the slope it would have
// without distortion, advanced onto the surface. Percent distance of the real point from
// it, negative when the real point lies nearer the axis (barrel, as on a plane); false when
// the ideal ray misses the surface.
struct axial_image {
  ray_record ray;  // the axial ray at the image
  double e, g, s;  // dx/dFBY, dy/dFBY and d(M/N)/dFBY there
};

bool curved_image_distortion(const axial_image& a, double h, const ray_record& real, double& out) {
  ray_record ideal = a.ray;
  const int before = image_surface - 1;
  ideal.surface = before;
  ideal.index_in = a.ray.index_prev;
  ideal.medium_in = a.ray.medium_prev;
  ideal.error = 0;
  ideal.pos[0] = h * a.e + a.ray.pos[0];
  ideal.pos[1] = h * a.g + a.ray.pos[1];
  ideal.pos[2] = a.ray.pos[2] + surface_array[before].TH + surface_array[image_surface].TH;
  const double n0 = a.ray.dir[2];
  angles_to_direction(slope_angle(a.ray.dir[0], n0), slope_angle(n0 * h * a.s + a.ray.dir[1], n0), ideal.dir[0],
                      ideal.dir[1], ideal.dir[2]);
  step_ray_surface(ideal);
  if (ideal.error != 0) return false;
  const double yi = ideal.pos[1], zi = ideal.pos[2], y = real.pos[1], z = real.pos[2];
  const double ri2 = yi * yi + zi * zi;
  out = ri2 > 1e-40 ? 100 * std::hypot(y - yi, z - zi) / std::sqrt(ri2) : 0;
  if (ri2 > y * y + z * z) out = -out;
  return true;
}

}  // namespace

// Percent distortion against the ideal height of the axial ray's field derivative (in
// angle mode the tangent of the angle); on a curved image surface against the ideal point
// on that surface.
int compute_distortion(field_plot& plot) {
  const bool angle_mode = wide_angle_mode && reference_surface > 1 && std::fabs(surface_array[0].TH) > infinite_object;
  double t = 1;
  if (angle_mode) {
    if (std::fabs(field_angle) > std::numbers::pi / 2) return status_angle_beyond_right_angle;
    t = std::tan(field_angle);
    if (std::fabs(t) < 1e-40) t = 1;
  }
  const bool curved = !afocal_mode && surface_array[image_surface].surface_type > 0;
  const wavelength_span span = wavelengths_of(plot.selection);
  const int n = field_sample_count();
  for (int w = span.first; w <= span.last; ++w) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    // Without the axial ray there is no ideal image to measure against: every sample fails.
    if (aim_field_chief_ray(0, w, 6) != 0 || chief_ray.error != 0) {
      plot.failed = true;
      plot.rows.push_back(std::move(row));
      continue;
    }
    const double* d = differential_ray_data;
    const double y0_plane = chief_ray.pos[1], m0 = chief_ray.dir[1], n0 = chief_ray.dir[2];
    const double slope_derivative = std::fabs(n0) > 1e-40 ? (d[22] * n0 - m0 * d[23]) / (n0 * n0) : 0.0;
    const double g = afocal_mode ? slope_derivative : d[19];
    const double y0 = afocal_mode ? (std::fabs(n0) > 1e-40 ? m0 / n0 : 0.0) : y0_plane;
    const axial_image axial{chief_ray, d[18], d[19], slope_derivative};
    for (int k = 0; k < n; ++k) {
      const double h = 1e-4 + static_cast<double>(k) / (n - 1);
      if (aim_field_chief_ray(h, w, 0) != 0) {
        plot.failed = true;
        continue;
      }
      if (curved) {
        double value = 0;
        if (!curved_image_distortion(axial, angle_mode ? std::tan(h * field_angle) / t : h, chief_ray, value)) {
          plot.failed = true;
          continue;
        }
        plot.add(row, k, value);
        continue;
      }
      const double m = angle_mode ? std::tan(h * field_angle) * g / t : h * g;
      if (std::fabs(m) <= 1e-40) continue;
      const double y = afocal_mode ? chief_ray.dir[1] / chief_ray.dir[2] : chief_ray.pos[1];
      plot.add(row, k, 100 * (y - y0 - m) / m);
    }
    plot.rows.push_back(std::move(row));
  }
  return 0;
}

int draw_wavelength_rows(const field_plot& plot, double scale) {
  int status = 0;
  const wavelength_span span = wavelengths_of(plot.selection);
  for (std::size_t r = 0; r < plot.rows.size(); ++r) {
    gfx_colour(-1);
    status = row_curve(plot.rows[r], scale, wavelength_marker(span.first + static_cast<int>(r) + 1));
  }
  return status;
}

// Chief-ray heights of wavelengths 1 to 3: primary 2 - 3, secondary 2 - 1.
int compute_lateral_colour(field_plot& plot) {
  if (num_wavelengths < 3) {
    msg_format(status_lateral_colour_wavelengths);
    return status_prepared;
  }
  const int n = field_sample_count();
  std::vector<std::vector<double>> heights(3, std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int w = 0; w < 3; ++w)
    for (int k = 0; k < n; ++k) {
      if (aim_field_chief_ray(static_cast<double>(k) / (n - 1), w, 0) != 0) {
        plot.failed = true;
        continue;
      }
      heights[w][k] = afocal_mode ? chief_ray.dir[1] / chief_ray.dir[2] : chief_ray.pos[1];
    }
  std::vector<double> primary(static_cast<size_t>(n)), secondary(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    plot.add(primary, k, heights[1][k] - heights[2][k]);
    plot.add(secondary, k, heights[1][k] - heights[0][k]);
  }
  plot.rows.push_back(std::move(primary));
  plot.rows.push_back(std::move(secondary));
  return 0;
}

namespace {

int draw_lateral_colour(const field_plot& plot, double scale) {
  gfx_colour(-1);
  row_curve(plot.rows[0], scale, 1);
  gfx_colour(-1);
  return row_curve(plot.rows[1], scale, 2);
}

// EPXY is on while distortion is computed and back as it was on every way out.
class epxy_scope {
 public:
  epxy_scope() : saved_(cond_epxy) { cond_epxy = 1; }
  ~epxy_scope() { cond_epxy = saved_; }
  epxy_scope(const epxy_scope&) = delete;
  epxy_scope& operator=(const epxy_scope&) = delete;

 private:
  byte_t saved_;
};

}  // namespace

int plot_field_curves() {
  field_plot plot;
  plot.code = 803;
  plot.analysis = 4;
  plot.selection = argument_int(0);
  plot.scale = argument_double(1);
  return run_field_plot(plot, compute_field_curves, draw_field_curves);
}

int plot_distortion() {
  const epxy_scope epxy;
  field_plot plot;
  plot.code = 804;
  plot.analysis = 5;
  plot.selection = argument_int(0);
  plot.scale = argument_double(1);
  plot.least_largest = 1e-8;
  return run_field_plot(plot, compute_distortion, draw_wavelength_rows);
}

int plot_lateral_colour() {
  field_plot plot;
  plot.code = 805;
  plot.analysis = 6;
  plot.selection = -1;
  plot.scale = argument_double(0);
  return run_field_plot(plot, compute_lateral_colour, draw_lateral_colour);
}
