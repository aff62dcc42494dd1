#include "analysis/spot_statistics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analysis/spot_generation.h"
#include "analysis/spot_lanes.h"
#include "analysis/spot_store.h"
#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/raytrace.h"

void print_config_line() {
  if (current_configuration <= 1) return;
  print_config_line();
  sink::print_newline();
}

namespace {

double snap(double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; }

// Weight of wavelength i in the polychromatic sums: its weight over its wavelength squared,
// in lens units.
double mix_weight(int i) {
  const double f = lens_unit_mm / (wavelength_table[i].wavelength * 0.001);
  return wavelength_table[i].weight * f * f;
}

bool all_wavelengths(int k) { return k >= pref_int(pref_max_wavelengths) || k >= spot_wavelength_slots; }

// The angle by which pupil points are turned before their extents are compared: non-zero
// only when the image surface is rotated in the global frame.
double pupil_rotation() {
  update_global_coordinates(0);
  if (!surface_array[image_surface].global_rotated) return 0.0;
  ray_record ray = chief_ray;
  ray.fxrf = chief_ray.pupil_eff[0];
  ray.fyrf = chief_ray.pupil_eff[1] + 1e-6;
  ray.mode = 8;
  ray.error = 0;
  trace_ray(ray);
  if (chief_ray_coordinates) relate_ray_to_chief_ray_copy(ray, 1);
  double p[3];
  bool missed = false;
  spot_pupil_point(ray.pos, ray.dir, p, missed);
  return std::fabs(p[0]) > 1e-40 && std::fabs(p[1]) > 1e-40 ? std::atan2(p[0], p[1]) : 0.0;
}

void normal_equations(int k) {
  const double* s = spot_wavelength_sums[k].v;
  auto& m = spot_wavelength_moments[k].m;
  const int square[3][3] = {{sum_e00, sum_e01, sum_e02}, {sum_e01, sum_e11, sum_e12}, {sum_e02, sum_e12, sum_e22}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = s[square[i][j]] - s[sum_e0 + i] * s[sum_e0 + j];
    m[i][3] = s[sum_e0 + i] * s[sum_opd] - s[sum_e0_opd + i];
  }
}

void pupil_figures(int k, const spot_pupil_extents& e, double angle) {
  const int count = spot_counts[k];
  if (count < 1) {
    airy_radius[k] = spot_cutoff_x[k] = spot_cutoff_y[k] = 0;
    spot_pupil_half_width_x[k] = spot_pupil_half_width_y[k] = 0;
    return;
  }
  const spot_ray* rays = spot_rays;
  const double n = image_space_index(k);
  const double wl = wavelength_table[k].wavelength;
  const double r = chief_ray.ref_sphere_radius;
  const double rho2 = e.rho2;
  int lx_min = e.lx_min, lx_max = e.lx_max;
  const int ly_min = e.ly_min, ly_max = e.ly_max;
  double px_min = e.px_min, px_max = e.px_max, py_min = e.py_min, py_max = e.py_max;
  const int ix_min = e.ix_min, ix_max = e.ix_max, iy_min = e.iy_min, iy_max = e.iy_max;
  double rho = std::sqrt(rho2);
  if (!afocal_mode) rho /= r;
  airy_radius[k] = rho == 0.0 ? 0.0 : std::fabs(wl * 0.00060984 / (rho * n * lens_unit_mm));
  if (angle != 0.0) {
    const double c = std::cos(angle), s = std::sin(angle);
    const auto xr = [&](int i) { return c * rays[i].pupil_x - s * rays[i].pupil_y; };
    const auto yr = [&](int i) { return s * rays[i].pupil_x + c * rays[i].pupil_y; };
    px_max = xr(ix_max);
    px_min = xr(ix_min);
    py_max = yr(iy_max);
    py_min = yr(iy_min);
  }
  if (spot_half_pupil) {
    if (std::fabs(px_min) > std::fabs(px_max)) px_max = -px_min;
    else px_min = -px_max;
    if (std::abs(lx_min) > std::abs(lx_max)) lx_max = -lx_min;
    else lx_min = -lx_max;
  }
  if (px_min > px_max) std::swap(px_min, px_max);
  if (py_min > py_max) std::swap(py_min, py_max);
  double fx = 1000.0 * n * (px_max - px_min) / wl, fy = 1000.0 * n * (py_max - py_min) / wl;
  if (afocal_mode) {
    fx *= lens_unit_mm;
    fy *= lens_unit_mm;
  } else {
    fx /= std::fabs(r);
    fy /= std::fabs(r);
  }
  spot_cutoff_x[k] = fx;
  spot_cutoff_y[k] = fy;
  spot_pupil_half_width_x[k] = (lx_max - lx_min) * 0.5 * pupil_lattice_unit;
  spot_pupil_half_width_y[k] = (ly_max - ly_min) * 0.5 * pupil_lattice_unit;
}

// P-V and RMS, in waves, of the evaluation wavelength about its centroid.
void evaluation_wavefront(const spot_ray_sums& sums) {
  const int k = spot_wavelength;
  spot_opd_pv = spot_opd_rms = 0;
  if (!spot_wavelength_slot(k) || spot_counts[k] < 1) return;
  double y0 = 0, x0 = 0;
  spot_centroid(k, y0, x0, 0.0);
  print_config_line();
  const double n = image_space_index(k);
  const double r = chief_ray.ref_sphere_radius;
  double lo = 1e300, hi = -1e300, sum = 0, sum2 = 0;
  const auto add = [&](double w) {
    lo = std::min(lo, w);
    hi = std::max(hi, w);
    sum += w;
    sum2 += w * w;
  };
  // The tilt removed: f x0 and f y0 times each ray's pupil coordinates.
  const double f = !afocal_mode && ref_sphere_mode ? (std::fabs(r) <= 1e-40 ? 0.0 : n / r) : n;
  const double fx0 = f * x0, fy0 = f * y0;
  const spot_ray_sums::wavefront_term* rays = sums.wavefront.data() + spot_run_start(k);
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray_sums::wavefront_term& ray = rays[i];
    const double xt = fx0 * ray.x, rest = ray.opd + fy0 * ray.y;
    add(rest + xt);
    if (spot_half_pupil) add(rest - xt);
  }
  const double count = spot_half_pupil ? 2.0 * spot_counts[k] : spot_counts[k];
  const double c = 1000.0 * lens_unit_mm / wavelength_table[k].wavelength;
  spot_opd_pv = (hi - lo) * c;
  spot_opd_rms = std::sqrt(std::max(0.0, c * c * (sum2 - sum * sum / count) / count));
}

}  // namespace

// The slots beyond the wavelength loop's count are never cleared: their sums go on from what
// they held.
spot_ray_sums::spot_ray_sums()
    : wavelengths(spot_wavelength_sums, spot_wavelength_sums + std::max(spot_wavelength_slots, 0)),
      extents(wavelengths.size()) {
  for (int k = 0; k < spot_wavelength_loop_count(); ++k) wavelengths[static_cast<std::size_t>(k)] = {};
}

void spot_ray_sums::add(int first, int count) {
  // Each kind of sum in its own pass over the batch, which is in cache, in the spot kernels.
  const spot_ray* rays = spot_rays + first;
  const bool avx2 = batch_kernels_avx2();
  const spot_moments_fn add_moments = avx2 ? spot_moments_avx2 : spot_moments_baseline;
  const spot_wavelength_sums_fn add_wavelength = avx2 ? spot_wavelength_sums_avx2 : spot_wavelength_sums_baseline;
  add_moments(rays, count, moments);
  // The wavefront error measures on the pupil point with a reference sphere or afocal plane,
  // else on the direction vector.
  const bool on_pupil = afocal_mode || ref_sphere_mode;
  // Appended, not resized and then written: no term is written twice.
  wavefront.resize(static_cast<std::size_t>(first));
  for (int b = 0; b < count; ++b) {
    const spot_ray& r = rays[b];
    wavefront.push_back({r.opd, on_pupil ? r.pupil_x : r.dir_x, on_pupil ? r.pupil_y : r.dir_y});
  }
  // The wavelengths' sums run by run of rays of one wavelength.
  for (int b = 0, end = 0; b < count; b = end) {
    const int k = rays[b].wavelength_index;
    for (end = b + 1; end < count && rays[end].wavelength_index == k;) ++end;
    if (!spot_wavelength_slot(k)) continue;
    const auto slot = static_cast<std::size_t>(k);
    add_wavelength(rays + b, first + b, end - b, wavelengths[slot].v, extents[slot]);
  }
}

void spot_statistics(const spot_ray_sums& sums) {
  const double angle = pupil_rotation();
  const int slots = spot_wavelength_loop_count();
  std::copy(std::begin(sums.moments), std::end(sums.moments), spot_moments);
  std::copy(sums.wavelengths.begin(), sums.wavelengths.end(), spot_wavelength_sums);
  const double f = spot_moments[mom_weight_sum];
  const double g = std::fabs(f) > 1e-40 ? 1.0 / f : 0.0;
  for (int i = 0; i < 10; ++i) spot_moments[i] *= g;
  if (spot_half_pupil) spot_moments[mom_mean_dx] = spot_moments[mom_mean_dx_slope] = 0;
  for (int k = 0; k < slots; ++k) {
    double* s = spot_wavelength_sums[k].v;
    const double inv = spot_counts[k] >= 1 ? 1.0 / spot_counts[k] : 0.0;
    for (int i = 0; i < spot_sum_count; ++i) s[i] *= inv;
    if (spot_half_pupil) s[sum_e0] = s[sum_e01] = s[sum_e02] = s[sum_e0_opd] = 0;
  }
  spot_total_weight = std::max(spot_total_weight, f);
  for (int k = 0; k < slots; ++k) normal_equations(k);
  double* m = spot_moments;
  m[mom_var_dy] -= m[mom_mean_dy] * m[mom_mean_dy];
  m[mom_cov_dy] -= m[mom_mean_dy] * m[mom_mean_dy_slope];
  m[mom_var_dy_slope] -= m[mom_mean_dy_slope] * m[mom_mean_dy_slope];
  if (!spot_half_pupil) {
    m[mom_var_dx] -= m[mom_mean_dx] * m[mom_mean_dx];
    m[mom_cov_dx] -= m[mom_mean_dx] * m[mom_mean_dx_slope];
    m[mom_var_dx_slope] -= m[mom_mean_dx_slope] * m[mom_mean_dx_slope];
  }
  for (int k = 0; k < slots; ++k) pupil_figures(k, sums.extents[static_cast<std::size_t>(k)], angle);
  evaluation_wavefront(sums);
}

void spot_centroid(int k, double& y, double& x, double z) {
  z *= chief_frame_cz();
  x = y = 0;
  if (!all_wavelengths(k)) {
    if (k < 0) return;
    const auto& m = spot_wavelength_moments[k].m;
    const double det = (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * image_space_index(k);
    if (std::fabs(det) > 1e-40) {
      const double a = m[0][3] - m[0][2] * z, o = m[1][3] - m[1][2] * z;
      x = (m[1][1] * a - m[0][1] * o) / det;
      y = (m[0][0] * o - m[1][0] * a) / det;
    }
  } else {
    double a[2][3] = {}, rhs[2] = {};
    const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
    for (int i = 0; i < count; ++i) {
      if (spot_counts[i] <= 0) continue;
      const auto& m = spot_wavelength_moments[i].m;
      const double n = image_space_index(i), v = mix_weight(i);
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] += m[r][c] * n * n * v;
        rhs[r] += m[r][3] * n * v;
      }
    }
    const double det = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    if (std::fabs(det) > 1e-40) {
      const double p = rhs[0] - a[0][2] * z, o = rhs[1] - a[1][2] * z;
      x = (a[1][1] * p - a[0][1] * o) / det;
      y = (a[0][0] * o - a[1][0] * p) / det;
    }
  }
  x = snap(x);
  y = snap(y);
}

void spot_best_focus(int k, double& y, double& x, double& z) {
  double a[3][3] = {}, rhs[3] = {};
  double scale = 1;
  if (!all_wavelengths(k)) {
    if (k >= 0) {
      const auto& m = spot_wavelength_moments[k].m;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
        rhs[r] = m[r][3];
      }
      scale = image_space_index(k);
    }
  } else {
    const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
    for (int i = 0; i < count; ++i) {
      if (spot_counts[i] <= 0) continue;
      const auto& m = spot_wavelength_moments[i].m;
      const double n = image_space_index(i), v = mix_weight(i);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] += m[r][c] * n * n * v;
        rhs[r] += m[r][3] * n * v;
      }
    }
  }
  const auto det3 = [](const double q[3][3]) {
    return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
           q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
  };
  const double det = det3(a) * scale;
  if (std::fabs(det) <= 1e-40) {
    x = y = z = 0;
    sink::msg_box(msg_best_focus_singular, {});
    return;
  }
  double out[3];
  for (int c = 0; c < 3; ++c) {
    double q[3][3];
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j) q[r][j] = j == c ? rhs[r] : a[r][j];
    out[c] = snap(det3(q) / det);
  }
  x = out[0];
  y = out[1];
  z = out[2];
}

namespace {

// What places the stored rays in one mode at one focus shift, worked out once for them all:
// each ray's place is its own numbers moved by the same shift, and in global coordinates
// turned by the chief ray's frame.
struct ray_placement {
  bool afocal = false, shifted = false;
  double zf = 0, shift_x = 0, shift_y = 0;
  const ref_frame* frame = nullptr;

  ray_placement(int mode, double z) {
    const ray_record& c = chief_ray;
    const double* m = spot_moments;
    afocal = afocal_mode;
    if (afocal) {
      if (mode == 0) {
        shifted = true;
        shift_x = -m[mom_mean_dx_slope];
        shift_y = -m[mom_mean_dy_slope];
      } else if (mode == 5 && std::fabs(c.dir[2]) > 1e-40) {
        shifted = true;
        shift_x = c.dir[0] / c.dir[2];
        shift_y = c.dir[1] / c.dir[2];
      }
      return;
    }
    zf = z * chief_frame_cz();
    if (mode == 0) {
      shifted = true;
      shift_x = -(m[mom_mean_dx_slope] * zf + m[mom_mean_dx]);
      shift_y = -(m[mom_mean_dy_slope] * zf + m[mom_mean_dy]);
    } else if (mode == 5) {
      const image_offset chief = chief_ray_point_at_focus(z);
      shifted = true;
      shift_x = c.pos[0] + chief.x;
      shift_y = c.pos[1] + chief.y;
      if (chief_ray_coordinates && c.chief_ray_frame != nullptr) frame = c.chief_ray_frame;
    }
  }
  // Subtracting a number gives what adding its negative gives, to the bit.
  void place(const spot_ray& r, double& x, double& y) const {
    x = afocal ? r.dx_slope : r.dx + r.dx_slope * zf;
    y = afocal ? r.dy_slope : r.dy + r.dy_slope * zf;
    if (shifted) {
      x += shift_x;
      y += shift_y;
    }
    if (!frame) return;
    const double* q = frame->rotation;  // row by row: (r, c) at 3 (r - 1) + (c - 1)
    if (frame->kind == 1) {
      y = y * q[4] + zf * q[7];
    } else if (frame->kind == 2) {
      const double gx = q[0] * x + q[3] * y + q[6] * zf;
      const double gy = q[1] * x + q[4] * y + q[7] * zf;
      x = gx;
      y = gy;
    }
    x += frame->origin[0];
    y += frame->origin[1];
  }
};

}  // namespace

void spot_ray_position(int mode, int b, double& x, double& y, double z) {
  ray_placement(mode, z).place(spot_rays[b], x, y);
}

void spot_ray_positions(int mode, double* x, double* y, double z) {
  const ray_placement placement(mode, z);
  for (int b = 0; b < spot_ray_count; ++b) placement.place(spot_rays[b], x[b], y[b]);
}
