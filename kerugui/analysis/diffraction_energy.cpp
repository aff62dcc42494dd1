#include "analysis/diffraction_energy.h"

#include <cmath>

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

constexpr int msg_title = -2559, msg_columns = -2560, msg_centre = -2561;

// The radius as a real field (a blank and eleven characters), two blanks and the fraction.
const column_layout ring_rows{
    "diffraction encircled energy", {{0, msg_columns}}, " *(--|-?\\d)", {{"RADIUS", 12}, {"FRACTION", 14}}};
constexpr int msg_intensity_centroid = -2565;
constexpr int msg_centre_kinds[3] = {-2564, -2563, -2562};

double sample_intensity(int k, double x, double y, double z) {
  double phase = 0;
  return point_intensity(k, false, x, y, z, phase);
}

// Calls f(x, y) for the cell centres of the patch (the half x < 0 in half-pupil mode).
template <typename F>
void for_each_sample(double p, int q, F f) {
  const double s = p / q, half = p / 2;
  const double x_end = spot_half_pupil ? 0.0 : half;
  // Counted, so that a side that is no number ends the walk all the same.
  for (int i = 0; i < q; ++i) {
    const double x = -half + (i + 0.5) * s;
    if (x >= x_end) break;
    for (int m = 0; m < q; ++m) f(x, -half + (m + 0.5) * s);
  }
}

}  // namespace

std::vector<double> diffraction_energy_rings(int centre_kind, double p, int q, int k, double& xc, double& yc,
                                             double z) {
  const int m = q / 2;
  const double half = p / 2;
  if (centre_kind == 2) {
    double sum = 0, sy = 0, sx = 0;
    for_each_sample(p, q, [&](double x, double y) {
      const double v = sample_intensity(k, xc + x, yc + y, z);
      sum += v;
      sy += v * (yc + y);
      if (!spot_half_pupil) sx += v * (xc + x);
    });
    if (sum > 0.0) {
      yc = sy / sum;
      xc = spot_half_pupil ? 0.0 : sx / sum;
    }
  }
  std::vector<double> rings(m + 1, 0.0);
  double total = 0;
  const double ring_step2 = (p / q) * (p / q);
  for_each_sample(p, q, [&](double x, double y) {
    const double v = sample_intensity(k, xc + x, yc + y, z);
    total += v;
    const double r2 = x * x + y * y;
    if (r2 >= half * half) return;
    int j = m - 1;
    while (j > 0 && !(r2 > j * j * ring_step2)) --j;
    rings[j + 1] += v;
  });
  for (int j = 1; j <= m; ++j) rings[j] += rings[j - 1];
  for (double& e : rings) e = total > 0.0 ? e / total : 0.0;
  return rings;
}

void diffraction_energy_centre(int centre_kind, int k, double z, double& xc, double& yc) {
  if (centre_kind == 0) {
    spot_centroid(k, yc, xc, z);
    return;
  }
  const image_offset chief = chief_ray_point_at_focus(z);
  xc = chief.x;
  yc = chief.y;
}

double diffraction_energy_reach(int centre_kind, double p, int k, double z) {
  // The patch's corners about its centre, as far from the centroid as the centre lies.
  double yc = 0, xc = 0, y0 = 0, x0 = 0;
  diffraction_energy_centre(centre_kind, k, z, xc, yc);
  spot_centroid(k, y0, x0, z);
  return p / std::sqrt(2.0) + std::hypot(yc - y0, xc - x0);
}

int diffraction_energy_command() {
  // A patch side or focus shift that is no finite number leaves no patch to sample.
  if (value_not_finite_refused("patch_side", argument_double(3)) ||
      value_not_finite_refused("focus_shift", argument_double(5)))
    return status_prepared;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  if (argument_int(1) == 1 && spot_single_wavelength()) {
    for (int i : {1, 2})
      if (ccl_value* v = builtin_argument_mut(i); v != nullptr && v->type == ccl_type_int) v->value.i = 0;
  }
  const bool poly = argument_int(1) == 1;
  int k = pref_int(pref_max_wavelengths) + 1;
  if (!poly) {
    const int number = argument_int(2);
    k = number == 0 ? spot_wavelength : number - 1;
    if (!spot_wavelength_slot(k) || spot_counts[k] <= 0) {
      sink::print_newline();
      sink::msg_format(msg_no_spot_rays, number == 0 ? k + 1 : number);
      return status_prepared;
    }
  }
  // The rays' phasors are weighed by the rays' weights: with every weight 0 no fraction is
  // left to print.
  if (!spot_rays_weighed(poly ? -1 : k)) {
    sink::msg_format(msg_spot_rays_unweighed, {});
    return status_prepared;
  }
  const int centre = argument_int(0);
  const double focus = argument_double(5);
  const int airy_k = poly ? spot_wavelength : k;
  double side = argument_double(3);
  if (side <= 0.0) side = 5.0 * (spot_wavelength_slot(airy_k) ? airy_radius[airy_k] : 0.0);
  spot_diffraction_lattice lattice(k, {focus}, diffraction_energy_reach(centre, side, k, focus));
  if (lattice.status() != 0) return lattice.status();
  double yc = 0, xc = 0;
  diffraction_energy_centre(centre, k, focus, xc, yc);
  int q = argument_int(4);
  if (q < 4) q = 24;
  if (q % 2 != 0) ++q;
  sink::print_newline();
  sink::msg_print(msg_title, {});
  sink::print_newline();
  if (poly) sink::msg_print(msg_polychromatic, {});
  else print_int_note(k + 1);
  sink::print_newline();
  print_config_line();
  print_column_headings(ring_rows);
  sink::print_newline();
  const std::vector<double> rings = diffraction_energy_rings(centre, side, q, k, xc, yc, focus);
  for (int j = 0; j < static_cast<int>(rings.size()); ++j) {
    print_real_field(j * side / q);
    sink::print_blanks(2);
    print_real_line(rings[j]);
  }
  if (centre == 2) {
    sink::msg_print(msg_intensity_centroid, yc, xc);
    sink::print_newline();
  }
  if (std::fabs(focus) > 1e-40 && !afocal_mode) {
    sink::msg_print(msg_focus_shift_line, {});
    print_real_line(focus);
  }
  sink::msg_print(msg_centre, {});
  sink::msg_print(msg_centre_kinds[centre >= 0 && centre <= 2 ? centre : 1], {});
  sink::print_newline();
  lattice.finish();
  return 0;
}
