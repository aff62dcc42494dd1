#include "analysis/pupil_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/exact_remainder.h"
#include "analysis/ray_batch_trace.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_settings.h"
#include "analysis/wavefront_sampling.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

struct range {
  double low = 1e40, high = -1e40;
  void merge(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// The ray's crossing of the reference sphere relative to the chief ray's crossing, or in an
// afocal system its own place on the last surface.
void measured_point(ray_record& ray, double& y, double& x) {
  if (afocal_mode) {
    x = ray.pos[0];
    y = ray.pos[1];
    return;
  }
  if (chief_ray_coordinates) relate_ray_to_chief_ray_copy(ray, 1);
  double point[3];
  bool missed = false;
  spot_pupil_point(ray.pos, ray.dir, point, missed);
  x = point[0];
  y = point[1];
}

// Moves the pupil fraction inward from the rim until a ray passes, refining the step
// tenfold each time one does, and merges the point found, scaled up to the full aperture.
bool edge_search(const ray_record& base, bool along_y, double start, range& ry, range& rx) {
  double p = start, g = 0.1;
  const double sign = start > 0 ? 1.0 : -1.0;
  while (p * sign > 0.0) {
    ray_record ray = base;
    (along_y ? ray.fyrf : ray.fxrf) = p;
    (along_y ? ray.fxrf : ray.fyrf) = 0.0;
    ray.error = 0;
    trace_ray(ray);
    if (ray.error != 0) {
      p -= sign * g;
      continue;
    }
    if (g > 1e-4 && p != start) {
      p += sign * g;
      g *= 0.1;
      continue;
    }
    double y = 0, x = 0;
    measured_point(ray, y, x);
    const double a = std::fabs(p);
    const auto scale = [&](double v) { return v * sign > 0.0 ? v / a : v * a; };
    ry.merge(scale(y));
    rx.merge(scale(x));
    return true;
  }
  return false;
}

bool half_pupil_point() { return chief_ray.fbx == 0.0 && pupil_symmetry; }

}  // namespace

int exit_pupil_extent(int k, pupil_extent& out) {
  ray_record base = chief_ray;
  base.wavelength = k;
  base.mode = 1;
  base.error = 0;
  range ry, rx;
  const bool symmetric = half_pupil_point();
  if (!edge_search(base, true, 1.0, ry, rx) || !edge_search(base, true, -1.0, ry, rx) ||
      !edge_search(base, false, 1.0, ry, rx) || (!symmetric && !edge_search(base, false, -1.0, ry, rx)))
    return msg_pupil_not_measured;
  if (symmetric) {
    if (std::fabs(rx.high) > std::fabs(rx.low)) rx.low = -rx.high;
    else rx.high = -rx.low;
  } else {
    for (int i = 0; i < 72; ++i) {
      const double a = 5.0 * i * std::numbers::pi / 180.0;
      ray_record ray = base;
      ray.fxrf = std::sin(a);
      ray.fyrf = std::cos(a);
      trace_ray(ray);
      if (ray.error != 0) continue;
      double y = 0, x = 0;
      measured_point(ray, y, x);
      ry.merge(y);
      rx.merge(x);
    }
  }
  out.centre_y = (ry.high + ry.low) / 2;
  out.centre_x = (rx.high + rx.low) / 2;
  out.half_size = std::max(std::fabs(ry.high - out.centre_y), std::fabs(rx.high - out.centre_x));
  out.width_y = std::fabs(ry.high - ry.low);
  out.width_x = std::fabs(rx.high - rx.low);
  return 0;
}

int exit_pupil_extent_quietly(int k, pupil_extent& out) {
  const byte_t checking = aperture_check;
  const byte_t output = pref_bool(pref_output_enabled);
  aperture_check = 0;
  set_pref_bool(pref_output_enabled, 0);
  const int status = exit_pupil_extent(k, out);
  if (checking) aperture_check = 1;
  if (output) set_pref_bool(pref_output_enabled, 1);
  return status;
}

double pupil_grid_step = 0;

double fill_pupil_grid(cplx* grid, int k, int n, int nx, int ny) {
  nx = std::clamp(nx, 1, n);
  ny = std::clamp(ny, 1, n);
  std::fill(grid, grid + static_cast<std::size_t>(n) * n, cplx{0.0, 0.0});
  const bool half = half_pupil_point();
  const int traced_columns = half ? (nx + 1) / 2 : nx;
  const spot_settings_record& s = spot_settings_in_force();
  double scale[2] = {1.0, 1.0};
  const bool apodised = s.apod_kind != 0 && std::fabs(ebr_setting) > 1e-40 &&
                        spot_apodisation_scale(s.apod_size_y, s.apod_size_x, s.apod_kind, scale) == 0;
  const pupil_bounds* bounds = ray_aim_mode == 2 ? chief_ray.pupil_bounds_table : nullptr;
  const double two_pi = 2.0 * std::numbers::pi;
  const double phase_per_unit = two_pi * 1000.0 * lens_unit_mm / wavelength_table[k].wavelength;
  ray_record base = chief_ray;
  base.wavelength = k;
  base.mode = 4;
  base.error = 0;
  const int row0 = (n - ny) / 2, column0 = (n - nx) / 2;
  // A row's rays start as one block copy of the unstarted ray, much cheaper than copying the
  // large record ray by ray.
  const std::vector<ray_record> fresh(static_cast<std::size_t>(traced_columns), base);
  std::vector<ray_record> rays;
  std::vector<int> columns;
  rays.reserve(fresh.size());
  columns.reserve(fresh.size());
  const auto column_x = [nx](int j) { return (1.0 / nx - 1.0) + 2.0 * j / nx; };
  double sum = 0;
  lattice_wavefront front(0, 0, nx, ny);
  const double waves = 1000.0 * lens_unit_mm / wavelength_table[k].wavelength;
  for (int i = 0; i < ny; ++i) {
    const double y = (1.0 - 1.0 / ny) - 2.0 * i / ny;
    cplx* row = grid + static_cast<std::size_t>(row0 + i) * n + column0;
    columns.clear();
    for (int j = 0; j < traced_columns; ++j) {
      const double x = column_x(j);
      if (ray_aim_mode != 2 && x * x + y * y > 1.0) continue;
      columns.push_back(j);
    }
    rays.assign(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(columns.size()));
    for (std::size_t r = 0; r < columns.size(); ++r) {
      rays[r].fxrf = column_x(columns[r]);
      rays[r].fyrf = y;
    }
    trace_ray_batch(rays);
    for (std::size_t r = 0; r < rays.size(); ++r) {
      const ray_record& ray = rays[r];
      if (ray.error != 0) continue;
      const int j = columns[r];
      const double x = column_x(j);
      double a = ray.intensity < 0.0 ? 0.0 : std::sqrt(ray.intensity);
      if (apodised) {
        double ya = y, xa = x;
        if (bounds != nullptr) {
          const pupil_bounds& b = bounds[k];
          ya = b.y_low + (y + 1.0) / 2.0 * (b.y_high - b.y_low) - chief_ray.pupil_eff[1];
          xa = b.x_low + (x + 1.0) / 2.0 * (b.x_high - b.x_low) - chief_ray.pupil_eff[0];
        }
        const double v = ya * ya / scale[0] + xa * xa / scale[1];
        a = v > 200.0 ? 0.0 : a * std::exp(-v);
      }
      const double phi = exact_fmod(phase_per_unit * ray.opd, two_pi);
      row[j] = {a * std::cos(phi), a * std::sin(phi)};
      sum += a;
      front.add(j, i, ray.opd * waves);
      if (half && j < nx / 2) {
        row[nx - 1 - j] = row[j];
        sum += a;
        front.add(nx - 1 - j, i, ray.opd * waves);
      }
    }
  }
  pupil_grid_step = front.largest_change();
  return sum;
}
