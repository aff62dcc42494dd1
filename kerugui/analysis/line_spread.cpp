/*
 * Turns the spot diagram's rays or an FFT point-spread grid into a line spread and a knife edge at
 * evenly spaced positions. Both sources fill a profile of uniform samples and keep its sum and
 * peak; output_stage then scales it, fits a spline, reads off the line spread, and reuses the same
 * samples as a running sum for the knife edge. The geometric path reads the shared spot store, so
 * the spot diagram has to be current before geometric_lsf_from_spots runs; the command sees to
 * that. Both commands print their title and table only after the figures exist, so a failure
 * leaves no partial table.
 */
#include "analysis/line_spread.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "analysis/psf_grid.h"
#include "analysis/psf_grid_analyses.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_geometric_title = -2626, msg_diffraction_title = -2629, msg_columns = -2628;
constexpr int msg_columns_afocal = -2627;
// 4 ln 2, which makes exp(-four_ln2 x² / fwhm²) equal 1/2 at x = fwhm / 2.
constexpr double four_ln2 = 2.772588722239781;
// In bins: the kernel has at most 2 * 1000 + 1 taps.
constexpr double max_kernel_half_width = 1000;

// The sampled profile: uniformly spaced positions a, values b, spline second derivatives.
struct profile {
  // y2 belongs to the current a and b: after either changes, spline_fit has to run again before
  // resample.
  std::vector<double> a, b, y2;
  explicit profile(int n) : a(n, 0.0), b(n, 0.0), y2(n, 0.0) {}
};

// Spline through the profile evaluated at the output positions.
// Values are fractions of the peak (the line spread) or of the whole (the knife edge): where no
// ray or sample falls the spline leaves rounding residues such as 2.8523e-140, below what
// sums of doubles resolve, and those are 0.
int resample(const profile& p, const double* positions, double* out, int npts) {
  // An absolute limit, which works because both curves are scaled to a largest value of about 1
  // before they come here.
  constexpr double resolved = 1e-12;
  const int n = static_cast<int>(p.a.size());
  int status = 0;
  for (int k = 0; k < npts; ++k) {
    status = spline_eval(p.a.data(), p.b.data(), p.y2.data(), n, positions[k], out[k]);
    if (std::fabs(out[k]) < resolved) out[k] = 0;
  }
  return status;
}

// Normalises the profile to its peak, resamples it, and accumulates it into the knife edge:
// each running sum sits at the right edge of its sample (shift), and the last is 1.
int output_stage(profile& p, double peak, double total, double shift, double lo, double hi, int npts, double* positions,
                 double* lsf, double* ked, bool want_ked) {
  // The profile is consumed: b ends as the scaled running sum and a is shifted, so the line spread
  // has to be read off first. Without want_ked, ked is not touched. For samples 1, 2, 1 the peak
  // is 2 and the total 4: the line spread samples become 0.5, 1, 0.5, the running sums 0.5, 1.5,
  // 2, and the factor 1/2 gives 0.25, 0.75, 1.
  const int n = static_cast<int>(p.a.size());
  // A dark profile is left undivided, so its zeros stay zeros instead of becoming NaN.
  const bool lit = peak >= 1e-40;
  if (lit)
    for (double& v : p.b) v /= peak;
  int status = spline_fit(p.a.data(), p.b.data(), n, 1e30, 1e30, p.y2.data());
  if (status != 0) return status;
  // A single position sits at lo; the step is then not used for any output.
  const double step = npts > 1 ? (hi - lo) / (npts - 1) : hi - lo;
  double x = lo;
  for (int k = 0; k < npts; ++k, x += step) positions[k] = x;
  status = resample(p, positions, lsf, npts);
  if (!want_ked) return status;
  for (double& a : p.a) a += shift;
  for (int i = 1; i < n; ++i) p.b[i] += p.b[i - 1];
  // The total was summed before the division by the peak, so it is divided likewise to match the
  // samples now in b.
  const double sum = total / (lit ? peak : 1.0);
  const double factor = sum > 1e-40 ? 1 / sum : sum;
  for (double& v : p.b) v *= factor;
  status = spline_fit(p.a.data(), p.b.data(), n, 1e30, 1e30, p.y2.data());
  if (status != 0) return status;
  return resample(p, positions, ked, npts);
}

void order_range(double& lo, double& hi) {
  if (lo > hi) std::swap(lo, hi);
}

// Both ends have to vanish to ask for the default range: 0 to 5 is taken as given.
bool vanishing_range(double lo, double hi) { return std::fabs(lo) < 1e-40 && std::fabs(hi) < 1e-40; }

// Two blanks and the position, three blanks and the line spread, three blanks and the knife
// edge, each number in eleven characters; an afocal system gives angles for positions.
const column_layout lsf_rows{"line spread and knife edge",
                             {{0, msg_columns}},
                             " *(--|-?\\d)",
                             {{"POSITION", 13}, {"LSF", 14}, {"KNIFE EDGE", 14}}};
const column_layout afocal_lsf_rows{"line spread and knife edge, afocal",
                                    {{0, msg_columns_afocal}},
                                    " *(--|-?\\d)",
                                    {{"ANGLE", 13}, {"LSF", 14}, {"KNIFE EDGE", 14}}};

void print_table(const double* positions, const double* lsf, const double* ked, int npts) {
  print_column_headings(afocal_mode ? afocal_lsf_rows : lsf_rows);
  sink::print_newline();
  for (int k = 0; k < npts; ++k) {
    sink::print_blanks(2);
    // Positions come from repeated addition of the step, so the middle of -1 to 1 in steps of 0.1
    // can come out near 1e-16; it is shown as 0.
    sink::print_number(std::fabs(positions[k]) < 1e-12 ? 0.0 : positions[k]);
    sink::print_blanks(3);
    sink::print_number(lsf[k]);
    sink::print_blanks(3);
    sink::print_number(ked[k]);
    sink::print_newline();
  }
}

// 0, or status_prepared after refusing a table without positions.
int check_positions(int npts) {
  if (npts > 0) return refuse_sample_count(npts, "positions");
  sink::msg_format(msg_no_positions, npts);
  return status_prepared;
}

}  // namespace

int geometric_lsf_from_spots(double* positions, double* lsf, double* ked, double& peak, double focus, double lo,
                             double hi, double fwhm, int npts, int axis, int bins, bool want_ked) {
  // An infinite smoothing width would be a kernel of no whole number of taps.
  if (value_not_finite_refused("focus_shift", focus) || value_not_finite_refused("width", fwhm)) return status_prepared;
  try {
    std::vector<double> v(spot_ray_count);
    double extent = 0;
    for (int i = 0; i < spot_ray_count; ++i) {
      double x = 0, y = 0;
      spot_ray_position(0, i, x, y, focus);
      v[i] = axis == 0 ? y : x;
      extent = std::max(extent, std::fabs(v[i]));
    }
    // With half the pupil traced, each ray stands also for its mirror image at -x. Along y the
    // mirror image has the same position and would only double every bin, so there the peak alone
    // is doubled.
    const bool mirrored = axis != 0 && spot_half_pupil;
    int nb = bins >= 10 ? bins : 201;
    if (nb % 2 == 0) ++nb;
    // An odd bin count puts one bin at the centre and the outermost rays on the end bins: extent 1
    // with 201 bins gives w = 0.01 and bins -100 to 100. The floor of 1e-40 keeps the divisions by
    // w defined when all rays coincide.
    double w = std::max(1e-40, 2 * extent / (nb - 1));
    // After this, 0 means no smoothing; a width given as 0 has become two bins.
    if (fwhm < 0) fwhm = 0;
    else if (fwhm < 1e-40) fwhm = 2 * w;
    // A smoothing width of many bins (a nearly point-like spot) would need a kernel of as
    // many taps: the bins are widened instead, the spot still within the middle one.
    if (fwhm / w > max_kernel_half_width) w = fwhm / max_kernel_half_width;
    // Half the kernel's length in bins, about one full width. The default width of two bins gives
    // k = 2 and taps 0.0625, 0.5, 1, 0.5, 0.0625. A width under half a bin rounds to k = 0, a
    // single tap of 1.
    const int k = fwhm > 0 ? static_cast<int>(std::floor(fwhm / w + 0.5)) : 0;
    std::vector<double> kernel(2 * k + 1, 1.0);
    if (k > 0)
      for (int j = -k; j <= k; ++j) {
        const double e = -four_ln2 * (j * w) * (j * w) / (fwhm * fwhm);
        kernel[j + k] = e < -200 ? 0.0 : std::exp(e);
      }
    // Room for the bins, the kernel's reach on both sides and one empty sample at each end. With
    // 201 bins and k = 2 the length is 207 and the centre 103, so a ray in bin 100 reaches at most
    // index 205.
    const int length = nb + 2 * k + 2, centre = (length - 1) / 2;
    profile p(length);
    for (int i = 0; i < length; ++i) p.a[i] = (i - centre) * w;
    double total = 0;
    // The kernel is not normalised to unit sum. The total adds exactly what goes into the bins, so
    // the scaled curves do not depend on that, but the reported peak does.
    const auto spread = [&](int bin, double intensity) {
      for (int j = -k; j <= k; ++j) {
        const int at = centre + bin + j;
        if (at < 0 || at >= length) continue;
        p.b[at] += intensity * kernel[j + k];
        total += intensity * kernel[j + k];
      }
    };
    for (int i = 0; i < spot_ray_count; ++i) {
      // The energy of a ray is its weight squared; adding 0.5 before floor rounds to the nearest
      // bin for negative positions too.
      const double intensity = spot_rays[i].weight * spot_rays[i].weight, u = v[i] / w;
      spread(static_cast<int>(std::floor(u + 0.5)), intensity);
      if (mirrored) spread(static_cast<int>(std::floor(0.5 - u)), intensity);
    }
    const double top = *std::max_element(p.b.begin(), p.b.end());
    peak = axis == 0 && spot_half_pupil ? 2 * top : top;
    if (vanishing_range(lo, hi)) {
      lo = -extent;
      hi = extent;
    }
    order_range(lo, hi);
    return output_stage(p, top, total, w / 2, lo, hi, npts, positions, lsf, ked, want_ked);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
}

int diffraction_lsf_from_psf(double** grid, double* positions, double* lsf, double* ked, double& peak, double spacing,
                             double x_centre, double y_centre, double lo, double hi, int npts, int n, int window,
                             int axis, bool want_ked) {
  try {
    // The window is centred on sample c = n / 2. For n = 64 and a window of 63, half is 31 and the
    // indices run from 1 to 63, inside the grid.
    const int size = psf_window(window, n), half = size / 2, c = n / 2;
    profile p(size);
    double total = 0;
    for (int j = 0; j < size; ++j) {
      // For axis 0 the row index falls as j grows, because y points upward while rows count
      // downward; each s is the sum across the other axis.
      double s = 0;
      for (int i = 0; i < size; ++i)
        s += axis == 0 ? grid[c + half - j][c - half + i] : grid[c - half + i][c - half + j];
      // Sample j = half is the grid centre; subtracting the centroid puts position 0 on the
      // centroid.
      p.a[j] = (j - half - (axis == 0 ? y_centre : x_centre)) * spacing;
      p.b[j] = s;
      total += s;
    }
    const double top = *std::max_element(p.b.begin(), p.b.end());
    peak = top;
    order_range(lo, hi);
    return output_stage(p, top, total, spacing / 2, lo, hi, npts, positions, lsf, ked, want_ked);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
}

int geometric_lsf_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  // Each ray adds its weight to the spread: with every weight 0 there is nothing to spread.
  if (!spot_rays_weighed()) {
    sink::msg_format(msg_spot_rays_unweighed, {});
    return status_prepared;
  }
  const int axis = argument_int(0), npts = argument_int(3), bins = argument_int(6);
  const double lo = argument_double(1), hi = argument_double(2), fwhm = argument_double(4);
  const double focus = argument_double(5);
  if (const int status = check_positions(npts); status != 0) return status;
  std::vector<double> positions, lsf, ked;
  try {
    positions.resize(npts);
    lsf.resize(npts);
    ked.resize(npts);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  double peak = 0;
  const int status = geometric_lsf_from_spots(positions.data(), lsf.data(), ked.data(), peak, focus, lo, hi, fwhm, npts,
                                              axis, bins, true);
  if (status != 0) return status;
  sink::msg_print(msg_geometric_title, {});
  sink::print_formatted(axis == 0 ? "Y\n" : "X\n");
  print_config_line();
  print_table(positions.data(), lsf.data(), ked.data(), npts);
  if (std::fabs(focus) > 1e-40 && !afocal_mode) {
    sink::msg_print(msg_focus_shift_line, {});
    print_real_line(focus);
  }
  return 0;
}

int diffraction_lsf_command() {
  const int axis = argument_int(0), number = argument_int(2), npts = argument_int(5);
  double lo = argument_double(3), hi = argument_double(4);
  if (value_not_finite_refused("low", lo) || value_not_finite_refused("high", hi)) return status_prepared;
  const int n = fft_grid_size(argument_int(6));
  int m = 0;
  if (!pupil_samples_across(argument_int(7), n, m)) return status_prepared;
  const int window = psf_window(argument_int(8), n);
  if (const int status = check_positions(npts); status != 0) return status;
  // The chief ray has to be valid before its wavelength is read below as the default.
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const bool polychromatic = argument_int(1) == 1 && num_wavelengths >= 2;
  // The argument counts wavelengths from 1: number 2 of 3 gives k = 1, while 0 or 4 falls back to
  // the chief ray's wavelength.
  const int k = !polychromatic && number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
  double** grid = alloc_matrix<double>(n, n);
  if (grid == nullptr) return status_no_room;
  double spacing = 0;
  int status = build_psf_grid(grid, spacing, polychromatic, k, n, m);
  std::vector<double> positions, lsf, ked;
  // From here on failures are kept in status instead of returned, and a failed allocation is
  // caught inside, so that control reaches free_matrix below.
  if (status == 0) {
    if (vanishing_range(lo, hi)) {
      // Half the window on either side of the centroid: 63 samples at spacing 0.5 give -15.5 to
      // 15.5.
      hi = (window / 2) * spacing;
      lo = -hi;
    }
    double x_centre = 0, y_centre = 0, peak = 0;
    grid_centroid(grid, x_centre, y_centre, n, window);
    try {
      positions.resize(npts);
      lsf.resize(npts);
      ked.resize(npts);
      status = diffraction_lsf_from_psf(grid, positions.data(), lsf.data(), ked.data(), peak, spacing, x_centre,
                                        y_centre, lo, hi, npts, n, window, axis, true);
    } catch (const std::bad_alloc&) {
      status = status_no_room;
    }
  }
  free_matrix(grid);
  if (status != 0) return status;
  sink::msg_print(msg_diffraction_title, {});
  sink::print_formatted(axis == 0 ? "Y - " : "X - ");
  if (polychromatic) sink::msg_print(msg_polychromatic, {});
  else sink::msg_print(msg_spread_wavelength, k + 1);
  sink::print_newline();
  print_config_line();
  print_table(positions.data(), lsf.data(), ked.data(), npts);
  return 0;
}
