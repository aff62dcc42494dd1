/*
 * Fits a set of Zernike terms to the wavefront of the stored spot rays by least squares and prints
 * the coefficients with the fitted and leftover RMS. Both commands make sure of a spot diagram,
 * check their arguments and fix one reference point. fit_wavelength then turns the rays of a
 * wavelength into rows of term values with the wavefront as last column, zernike_sums gathers
 * their sums and products, and zernike_least_squares solves from those alone. The first command
 * fits one wavelength, the second averages the fits of the wavelengths that hold rays by weight.
 */
#include "analysis/zernike_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/focus_reports.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_print.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_grid.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_title = -2581;
constexpr int msg_p_is_y = -2659, msg_p_is_x = -2660;
constexpr int msg_first_term = -2518, msg_rms = -2555, msg_residual = -2556;
constexpr int kind_descriptor = 1537;
constexpr int kind_centroid_offsets = 10, kind_best_focus = 11, kind_centroid = 13;

// Entry j - 2 belongs to term j counted from 1 with the piston first. A squared coefficient over
// its divisor is the term's mean square on the full unit disc: 2 r2 - 1 averages 1/3 squared,
// hence the 3 in third place.
constexpr signed char variance_divisors[zernike_max_terms - 1] = {4,  4,  3,  6,  6,  8,  8,  5,  8,  8,  10, 10,
                                                                  12, 12, 7,  10, 10, 12, 12, 14, 14, 16, 16, 9,
                                                                  12, 12, 14, 14, 16, 16, 18, 18, 20, 20, 11, 13};

// The point the wavefront is taken about, shared by every wavelength of a fit, and the
// reference sphere's factors: v scales the tilt terms, f0 (times the index) the sphere term.
struct fit_reference {
  double y = 0, x = 0, z = 0;
  // Both stay 0 for afocal systems and without a reference sphere, where ray_wavefront does not
  // read them.
  double v = 0, f0 = 0;
};

fit_reference reference_point(int kind, int k, double y, double x, double z) {
  fit_reference r{y, x, z};
  spot_focus_reference(kind, k, r.y, r.x, r.z);
  if (kind != kind_best_focus && chief_frame_active()) r.z *= chief_frame_cz();
  if (kind == kind_centroid_offsets) {
    r.y += y;
    r.x += x;
  }
  if (ref_sphere_mode != 0 && !afocal_mode) {
    const double* d = chief_ray.dir;
    const double radius = chief_ray.ref_sphere_radius;
    double v = radius;
    if (std::fabs(d[2]) >= 1e-40) {
      // The chief ray's point is taken at the focus already settled in r.z, so the scaling of z
      // and the added offsets have to come before this.
      const image_offset chief = chief_ray_point_at_focus(focus_for_display(r.z));
      r.x -= chief.x;
      r.y -= chief.y;
      v = r.z / d[2] + radius;
    }
    if (std::fabs(v) > 1e-40) v = 1 / v;
    r.v = v;
    // Half the difference of two curvatures, which vanishes without a focus shift. With radius
    // 100, r.z 1 and d[2] 1, v is 1/101 and f0 about 0.0000495.
    r.f0 = 0.5 * (1 / radius - v);
  }
  return r;
}

// The wavefront of a ray about the reference point; mirror -1 for the image of a ray of
// the traced half pupil in the untraced half.
double ray_wavefront(const spot_ray& r, const fit_reference& ref, double index, double mirror) {
  // Tested before the reference sphere, because reference_point leaves v at 0 for an afocal
  // system. The z of the reference plays no part here.
  if (afocal_mode) return r.opd + index * (ref.y * r.pupil_y + mirror * ref.x * r.pupil_x);
  if (ref_sphere_mode != 0) {
    // Only the x product changes sign for a mirrored ray; the sphere term below is made of squares
    // and is the same in both halves.
    double w = r.opd + index * ref.v * (ref.y * r.pupil_y + mirror * ref.x * r.pupil_x);
    if (std::fabs(ref.f0) > 1e-40)
      w += index * ref.f0 * (r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z);
    return w;
  }
  return r.opd + index * (ref.y * r.dir_y + ref.z * r.dir_z + mirror * ref.x * r.dir_x);
}

// Pupil coordinates of the rays of one wavelength: the lattice, or the points on the
// reference sphere scaled to span the lattice's extent along the axis that limits it.
struct pupil_coordinates {
  bool lattice = true;
  double scale = 0;

  // The lattice stays in use when the preference asks for it or when an extent is not positive, as
  // with no rays, where ax and ay keep their -1.
  pupil_coordinates(int w, const spot_ray* rays, int count) {
    if (pref_bool(pref_entrance_pup_wvfrnt_coords)) return;
    double ax = -1, ay = -1;
    for (int i = 0; i < count; ++i) {
      ax = std::max(ax, std::fabs(rays[i].pupil_x));
      ay = std::max(ay, std::fabs(rays[i].pupil_y));
    }
    const double hx = spot_pupil_half_width_x[w], hy = spot_pupil_half_width_y[w];
    if (!(ax > 0 && ay > 0 && hx > 0 && hy > 0)) return;
    // One scale serves both axes so the pupil keeps its shape. With half widths of 1 and extents
    // of 12 in x and 8 in y, m is 12: x then reaches 1 and y only 0.67.
    const double m = std::max(ax / hx, ay / hy);
    if (std::fabs(m) <= 1e-40) return;
    lattice = false;
    scale = 1 / m;
  }

  void of(const spot_ray& r, double& x, double& y) const {
    if (lattice) {
      x = r.lattice_x * pupil_lattice_unit;
      y = r.lattice_y * pupil_lattice_unit;
    } else {
      x = r.pupil_x * scale;
      y = r.pupil_y * scale;
    }
  }
};

// The fit of wavelength w; false when it is singular.
bool fit_wavelength(int w, int n, const fit_reference& ref, zernike_result& out) {
  zernike_sums s;
  s.clear(n);
  // Waves per lens unit: a wavelength of 0.5 with lens_unit_mm at 1 gives 1 / 0.0005 = 2000.
  const double waves = opd_in_waves ? lens_unit_mm / (wavelength_table[w].wavelength * 0.001) : 1.0;
  const double index = image_space_index(w);
  const spot_ray* rays = spot_rays + spot_run_start(w);
  const int count = spot_counts[w];
  const pupil_coordinates pupil(w, rays, count);
  double t[zernike_max_terms + 1];
  for (int i = 0; i < count; ++i) {
    // With a half pupil traced, a ray counts twice, the second time with x and the wavefront's x
    // term negated, so the sums cover the whole pupil.
    for (const double mirror : {1.0, -1.0}) {
      if (mirror < 0 && !spot_half_pupil) break;
      double x = 0, y = 0;
      pupil.of(rays[i], x, y);
      x *= mirror;
      // The axis passed as p must agree with the one print_pupil_axes names, since both follow
      // cond_zrxr.
      if (cond_zrxr) zernike_term_values(x, y, n, t);
      else zernike_term_values(y, x, n, t);
      // n includes the piston, which has no column, so the terms fill t[1] to t[n - 1] and slot n
      // is free for the wavefront.
      t[n] = ray_wavefront(rays[i], ref, index, mirror) * waves;
      s.add(t);
    }
  }
  return zernike_least_squares(s, out);
}

// 0, or status_prepared after refusing a kind or a term request the fits do not define.
int check_arguments(int kind, int request) {
  if (kind < kind_centroid_offsets || kind > kind_centroid) {
    sink::msg_format(msg_zernike_kind, kind);
    return status_prepared;
  }
  if (request < 0) {
    sink::msg_format(msg_zernike_request, request);
    return status_prepared;
  }
  return 0;
}

void print_title(int kind) {
  sink::msg_print(msg_title, {});
  // The first kind prints the bare title. The others find their word by comparing the kind's
  // number with the item texts, so the list must be loaded first.
  if (kind > kind_centroid_offsets) {
    ccl_load_argument_list(kind_descriptor);
    const std::string key = std::to_string(kind);
    for (int i = 0; i < ccl_list_count; ++i) {
      const ccl_list_item& item = ccl_list[i];
      if (item.text != nullptr && key == item.text) {
        sink::print_formatted("%s", choice_word_upper(kind_descriptor, i).c_str());
        break;
      }
    }
  }
  sink::print_newline();
}

void print_pupil_axes() {
  sink::msg_print(cond_zrxr ? msg_p_is_x : msg_p_is_y, {});
  sink::print_newline();
}

void print_result(const zernike_result& r, double rms) {
  // Coefficients at or below this size are printed as zero, so rounding noise does not show.
  const double shown = opd_in_waves ? 1e-6 : 1e-10;
  for (int j = 0; j < r.n; ++j) {
    const double c = r.coefficient[j];
    print_real_field(std::fabs(c) > shown ? c : 0.0);
    // Message numbers run downwards with the term: 37 terms use -2518 to -2554, ending just before
    // msg_rms.
    sink::msg_print(msg_first_term - j, {});
    sink::print_newline();
  }
  sink::msg_print(msg_rms, {});
  print_real_field(rms);
  sink::msg_print(msg_residual, {});
  print_real_line(r.residual_rms);
}

int refuse_singular(int n) {
  sink::msg_format(msg_zernike_singular, n);
  return status_prepared;
}

}  // namespace

// Requests from 1 to 3 give 3 terms, 4 to 8 give 9, 9 to 15 give 16, 16 to 24 give 25, and 0 or
// anything from 25 up gives 37. The counts include the piston; a negative request gives -1.
int zernike_term_count(int request) {
  if (request < 0) return -1;
  if (request == 0 || request >= 25) return 37;
  if (request >= 16) return 25;
  if (request >= 9) return 16;
  if (request >= 4) return 9;
  return 3;
}

int zernike_variance_divisor(int j) { return j >= 2 && j <= zernike_max_terms ? variance_divisors[j - 2] : 1; }

// Terms are written in whole groups, so n = 5 already fills up to t[8]: t needs room for the
// group, not just for n. t[0] is left untouched.
void zernike_term_values(double p, double q, int n, double* t) {
  const double r2 = p * p + q * q;
  t[1] = p;
  t[2] = q;
  if (n >= 4) t[3] = 2 * r2 - 1;
  if (n >= 5) {
    t[4] = p * p - q * q;
    t[5] = 2 * p * q;
    t[6] = (3 * r2 - 2) * p;
    t[7] = (3 * r2 - 2) * q;
    t[8] = (6 * r2 - 6) * r2 + 1;
  }
  if (n >= 10) {
    // Cosine and sine of three times the angle, by the addition formulas from the doubled angle in
    // t[4] and t[5]. For p = 0.6 and q = 0.8 those are -0.28 and 0.96, giving -0.936 and 0.352.
    t[9] = p * t[4] - q * t[5];
    t[10] = q * t[4] + p * t[5];
    t[11] = (4 * r2 - 3) * t[4];
    t[12] = (4 * r2 - 3) * t[5];
    const double a = (10 * r2 - 12) * r2 + 3;
    t[13] = a * p;
    t[14] = a * q;
    t[15] = ((20 * r2 - 30) * r2 + 12) * r2 - 1;
  }
  if (n >= 17) {
    t[16] = t[4] * t[4] - t[5] * t[5];
    t[17] = 2 * t[4] * t[5];
    t[18] = (5 * r2 - 4) * t[9];
    t[19] = (5 * r2 - 4) * t[10];
    const double a = (15 * r2 - 20) * r2 + 6;
    t[20] = a * t[4];
    t[21] = a * t[5];
    const double b = ((35 * r2 - 60) * r2 + 30) * r2 - 4;
    t[22] = b * p;
    t[23] = b * q;
    t[24] = (((70 * r2 - 140) * r2 + 90) * r2 - 20) * r2 + 1;
  }
  if (n >= 26) {
    t[25] = t[4] * t[9] - t[5] * t[10];
    t[26] = t[5] * t[9] + t[4] * t[10];
    t[27] = (6 * r2 - 5) * t[16];
    t[28] = (6 * r2 - 5) * t[17];
    const double a = (21 * r2 - 30) * r2 + 10;
    t[29] = a * t[9];
    t[30] = a * t[10];
    const double b = ((56 * r2 - 105) * r2 + 60) * r2 - 10;
    t[31] = b * t[4];
    t[32] = b * t[5];
    const double c = (((126 * r2 - 280) * r2 + 210) * r2 - 60) * r2 + 5;
    t[33] = c * p;
    t[34] = c * q;
    t[35] = ((((252 * r2 - 630) * r2 + 560) * r2 - 210) * r2 + 30) * r2 - 1;
    t[36] = (((((924 * r2 - 2772) * r2 + 3150) * r2 - 1680) * r2 + 420) * r2 - 42) * r2 + 1;
  }
}

// Has to run before the first add, which takes its column count from n.
void zernike_sums::clear(int terms) {
  n = terms;
  count = 0;
  std::memset(sum, 0, sizeof sum);
  std::memset(product, 0, sizeof product);
}

void zernike_sums::add(const double* t) {
  count += 1;
  for (int j = 1; j <= n; ++j) {
    sum[j] += t[j];
    for (int k = 1; k <= n; ++k) product[j][k] += t[j] * t[k];
  }
}

// The piston is skipped, so this is the spread about the mean over a full unit disc. A lone
// coefficient[3] of 0.2 gives the root of 0.04 / 3, about 0.115.
double zernike_result::rms() const {
  double v = 0;
  for (int j = 1; j < n; ++j) v += coefficient[j] * coefficient[j] / zernike_variance_divisor(j + 1);
  return std::sqrt(v);
}

// Works on covariances, which removes the piston from the system; it is recovered from the means
// at the end. False means no rays, too few columns, a lost pivot or a result that is not finite.
bool zernike_least_squares(const zernike_sums& s, zernike_result& out) {
  const int n = s.n;
  out = zernike_result{};
  out.n = n;
  if (s.count <= 0 || n < 2) return false;
  double mean[zernike_max_terms + 1]{}, c[zernike_max_terms + 1][zernike_max_terms + 1]{};
  double l[zernike_max_terms + 1][zernike_max_terms + 1]{}, d[zernike_max_terms + 1]{};
  for (int j = 1; j <= n; ++j) mean[j] = s.sum[j] / s.count;
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) c[j][k] = s.product[j][k] / s.count - mean[j] * mean[k];
  // Square-root-free Cholesky of the covariances, the wavefront column last. A term whose
  // pivot is lost against its own variance adds nothing the others do not: the data cannot
  // tell its coefficient, so the fit is refused rather than divided by (nearly) zero.
  for (int r = 1; r <= n; ++r) {
    d[r] = c[r][r];
    for (int col = 1; col < r; ++col) {
      double v = c[col][r];
      for (int k = 1; k < col; ++k) v -= l[r][k] * l[col][k] / d[k];
      // Stored without dividing by the pivot, which is why products of two entries are divided by
      // d[k] above. Row n ends up as the right-hand side for the back substitution.
      l[r][col] = v;
      d[r] -= v * v / d[col];
    }
    // The wavefront's own pivot is exempt: it is the variance left over, and a perfect fit brings
    // it to zero.
    if (r < n && !(c[r][r] > 0 && d[r] > 1e-10 * c[r][r])) return false;
  }
  double coefficient[zernike_max_terms + 1]{};
  // Runs from the last term down, as each coefficient needs those after it.
  for (int i = n - 1; i >= 1; --i) {
    double v = l[n][i];
    for (int j = i + 1; j < n; ++j) v -= l[j][i] * coefficient[j];
    coefficient[i] = v / d[i];
  }
  double piston = mean[n], rho = c[n][n];
  for (int i = 1; i < n; ++i) {
    piston -= coefficient[i] * mean[i];
    rho -= coefficient[i] * c[i][n];
    out.coefficient[i] = coefficient[i];
  }
  out.coefficient[0] = piston;
  // Rounding can take the leftover variance of a near perfect fit slightly below zero.
  out.residual_rms = std::sqrt(std::max(0.0, rho));
  return std::isfinite(piston) && std::isfinite(out.residual_rms);
}

int zernike_fit_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0), number = argument_int(1), request = argument_int(5);
  const double y = argument_double(2), x = argument_double(3), z = argument_double(4);
  if (const int status = check_arguments(kind, request); status != 0) return status;
  print_title(kind);
  // The evaluation wavelength may be one that holds no rays: it is refused like a number.
  const int w = spot_wavelength_of(number);
  // The slot test comes first because w indexes spot_counts.
  if (!spot_wavelength_slot(w) || spot_counts[w] <= 0) {
    sink::msg_format(msg_no_spot_rays, number != 0 ? number : w + 1);
    return status_prepared;
  }
  print_int_note(w + 1);
  sink::print_newline();
  print_pupil_axes();
  const int n = zernike_term_count(request);
  const fit_reference ref = reference_point(kind, w, y, x, z);
  zernike_result r;
  if (!fit_wavelength(w, n, ref, r)) return refuse_singular(n);
  print_result(r, r.rms());
  return 0;
}

// Takes no wavelength number, so the offsets and the term request sit one argument earlier than in
// zernike_fit_command.
int zernike_fit_command_2() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0), request = argument_int(4);
  const double y = argument_double(1), x = argument_double(2), z = argument_double(3);
  if (const int status = check_arguments(kind, request); status != 0) return status;
  print_title(kind);
  if (num_wavelengths >= 2) sink::msg_print(msg_polychromatic, {});
  else print_int_note(1);
  sink::print_newline();
  print_pupil_axes();
  const int n = zernike_term_count(request);
  // Taken once for all wavelengths, so differences of tilt and focus between them stay in their
  // coefficients.
  const fit_reference ref = reference_point(kind, pref_int(pref_max_wavelengths) + 1, y, x, z);
  zernike_result mean;
  mean.n = n;
  double variance = 0, weights = 0;
  const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
  for (int w = 0; w < count; ++w) {
    if (spot_counts[w] <= 0) continue;
    zernike_result r;
    // One singular wavelength refuses the whole mix, not just its own share.
    if (!fit_wavelength(w, n, ref, r)) return refuse_singular(n);
    const double weight = wavelength_table[w].weight;
    for (int j = 0; j < n; ++j) mean.coefficient[j] += weight * r.coefficient[j];
    mean.residual_rms += weight * r.residual_rms;
    const double rms = r.rms();
    // Variances are averaged, not derived from the mean coefficients: equal weights with +0.2 and
    // -0.2 in one term give a mean of 0, yet the RMS stays that of 0.2.
    variance += weight * rms * rms;
    weights += weight;
  }
  // With no weight to divide by, the sums are left as they are.
  const double g = std::fabs(weights) > 1e-40 ? 1 / weights : 1.0;
  for (int j = 0; j < n; ++j) mean.coefficient[j] *= g;
  mean.residual_rms *= g;
  print_result(mean, std::sqrt(std::max(0.0, g * variance)));
  return 0;
}
