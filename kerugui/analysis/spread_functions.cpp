#include "analysis/spread_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/spot_compute.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_sampling.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_point_title = -2583;
constexpr int msg_afocal_line = -2513, msg_single_line = -2648, msg_poly_line = -2514;
constexpr int msg_profile_title = -2692, msg_profile_setup = -2693, msg_widths = -2694, msg_profile_columns = -2695;

// The position and the two profiles, each a real field (a blank and eleven characters).
const column_layout profile_rows{"spread function profiles",
                                 {{0, msg_profile_columns}},
                                 " *(--|-?\\d)",
                                 {{"POSITION", 12}, {"I(Y)", 12}, {"I(X)", 12}}};
constexpr int msg_too_few_samples = -2467;
constexpr double degrees_per_radian = 57.29577951308232;

void write_int(int i, int value) {
  if (ccl_value* v = builtin_argument_mut(i); v != nullptr && v->type == ccl_type_int) v->value.i = value;
}

// The wavelength a spread command evaluates: 0-based, or preference 10 for all of them;
// -1 after the refusal of a wavelength without rays.
int spread_wavelength(int poly_arg, int number_arg, bool newline_first) {
  if (argument_int(poly_arg) == 1 && spot_single_wavelength()) {
    write_int(poly_arg, 0);
    write_int(number_arg, 0);
  }
  // The phasors are weighed by the rays' weights: without a weight there is nothing to weigh.
  const auto unweighed = [newline_first] {
    if (newline_first) sink::print_newline();
    sink::msg_format(msg_spot_rays_unweighed, {});
    return -1;
  };
  if (argument_int(poly_arg) == 1) return spot_rays_weighed() ? pref_int(pref_max_wavelengths) : unweighed();
  const int number = argument_int(number_arg);
  const int k = spot_wavelength_of(number);
  if (!spot_wavelength_slot(k) || spot_counts[k] <= 0) {
    if (newline_first) sink::print_newline();
    sink::msg_format(msg_no_spot_rays, number == 0 ? k + 1 : number);
    return -1;
  }
  if (!spot_rays_weighed(k)) return unweighed();
  return k;
}

bool polychromatic(int k) { return k >= pref_int(pref_max_wavelengths) || k >= spot_wavelength_slots; }

}  // namespace

double profile_width_1e2(int n, double step, const double* samples) {
  if (n < 2) return 0.0;
  int peak = 0;
  for (int i = 1; i < n; ++i)
    if (samples[i] > samples[peak]) peak = i;
  const double level = samples[peak] * 0.1353352832366127;
  if (!(samples[peak] > 0.0)) return 0.0;
  // The crossing on each side of the peak, interpolated linearly; the end of the samples
  // when the profile never falls that far.
  double right = n - 1, left = 0;
  for (int i = peak; i + 1 < n; ++i) {
    if (samples[i + 1] < level) {
      right = i + (samples[i] - level) / (samples[i] - samples[i + 1]);
      break;
    }
  }
  for (int i = peak; i - 1 >= 0; --i) {
    if (samples[i - 1] < level) {
      left = i - (samples[i] - level) / (samples[i] - samples[i - 1]);
      break;
    }
  }
  return (right - left) * step;
}

int point_spread_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  sink::msg_print(msg_point_title, {});
  const int k = spread_wavelength(1, 2, true);
  if (k < 0) return status_prepared;
  const bool poly = polychromatic(k);
  const bool phase_wanted = !poly && !afocal_mode;
  const double ay = argument_double(3), ax = argument_double(4), focus = argument_double(5);
  // The offset is from the chief ray's point at the focus (REF) or from the centroid; the
  // lattice must reach as far as the point lies from the centroid.
  const bool from_chief_ray = argument_int(0) != 0;
  const auto point = [&](double& y, double& x) {
    double y0 = 0, x0 = 0;
    spot_centroid(k, y0, x0, focus);
    const image_offset chief = chief_ray_point_at_focus(focus);
    y = (from_chief_ray ? chief.y : y0) + ay;
    x = (from_chief_ray ? chief.x : x0) + ax;
    return std::hypot(y - y0, x - x0);
  };
  double y = 0, x = 0;
  spot_diffraction_lattice lattice(k, {focus}, point(y, x));
  if (lattice.status() != 0) return lattice.status();
  // The centroid of the rays on the lattice the sums take.
  point(y, x);
  if (from_chief_ray) sink::print_formatted(" REF");
  sink::print_newline();
  if (poly) sink::msg_print(msg_polychromatic, {});
  else print_int_note(k + 1);
  sink::print_newline();
  print_config_line();
  sink::msg_print(afocal_mode ? msg_afocal_line : poly ? msg_poly_line : msg_single_line, {});
  sink::print_newline();
  print_real_field(ay);
  print_real_field(ax);
  if (!afocal_mode) print_real_field(focus);
  double phase = 0;
  const double intensity = point_intensity(k, phase_wanted, x, y, focus, phase);
  print_real_field(intensity);
  if (phase_wanted) {
    print_real_field(std::sqrt(std::max(0.0, intensity)));
    print_real_field(phase * degrees_per_radian);
  }
  sink::print_newline();
  lattice.finish();
  return 0;
}

int spread_profile_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int k = spread_wavelength(0, 1, false);
  if (k < 0) return status_prepared;
  const double focus = argument_double(4);
  const int airy_k = polychromatic(k) ? spot_wavelength : k;
  const double width = argument_double(2);
  const double h = width != 0.0 ? width / 2.0 : 5.0 * (spot_wavelength_slot(airy_k) ? airy_radius[airy_k] : 0.0);
  spot_diffraction_lattice lattice(k, {focus}, std::fabs(h));
  if (lattice.status() != 0) return lattice.status();
  double y0 = 0, x0 = 0;
  spot_centroid(k, y0, x0, focus);
  int n = argument_int(3);
  if (n % 2 == 0) ++n;
  // A profile needs a step: fewer than three samples (one after the even count is raised)
  // are refused, as are more than a million.
  if (n < 3 || n > 1000000) {
    sink::msg_format(msg_too_few_samples, n);
    return status_prepared;
  }
  std::vector<double> iy(n), ix(n);
  const double e = 2.0 * h / (n - 1);
  double unused = 0;
  for (int i = 0; i < n; ++i) {
    iy[i] = point_intensity(k, false, x0, y0 - h + i * e, focus, unused);
    ix[i] = point_intensity(k, false, x0 - h + i * e, y0, focus, unused);
  }
  const double wy = profile_width_1e2(n, e, iy.data()), wx = profile_width_1e2(n, e, ix.data());
  sink::msg_print(msg_profile_title, {});
  sink::print_newline();
  if (polychromatic(k)) sink::msg_print(msg_polychromatic, {});
  else sink::msg_print(msg_spread_wavelength, k + 1);
  sink::print_newline();
  print_config_line();
  sink::msg_print(msg_profile_setup, 2.0 * h, y0, x0, focus);
  sink::print_newline();
  sink::msg_print(msg_widths, wy / 2.0, wx / 2.0);
  sink::print_newline();
  print_column_headings(profile_rows);
  sink::print_newline();
  for (int i = 0; i < n; ++i) {
    print_real_field(y0 - h + i * e);
    print_real_field(iy[i]);
    print_real_line(ix[i]);
  }
  lattice.finish();
  return 0;
}
