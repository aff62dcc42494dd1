// Stepping a radius cell through the test-glass radii: up and down the list of radii the
// shop has test glasses for, or to the nearest of them.

#include <cmath>
#include <cstdlib>

#include "lens/lens.h"
#include "lensentry/lens_sheet.h"

namespace {

constexpr double tiny = 1e-40;
constexpr double units_per_mm = 10000;  // the radii are kept in 0.1 micrometre

// The index of the radius nearest to e (0.1 micrometre); n when e is flat or beyond the list.
int nearest_radius(long e) {
  const int n = test_glass_count;
  const double* R = test_glass_radii;
  const double limit = 2 * R[n - 1] - R[n - 2];
  if (e == 0 || e > limit) return n;
  const long f = e;
  int i = f >= R[n / 2] ? n / 2 - 1 : 0;
  const int last = f >= R[n / 2] ? n - 1 : n / 2;
  double distance = std::fabs(f - R[i]);
  while (i < last && std::fabs(f - R[i + 1]) < distance) {
    ++i;
    distance = std::fabs(f - R[i]);
  }
  return i;
}

}  // namespace

double test_glass_step(int kind, double v, bool shows_curvature) {
  const int n = test_glass_count;
  // Without two radii there is no list to step through: the value stays.
  if (n < 2 || !test_glass_radii) return v;
  const bool inverted = shows_curvature && std::fabs(v) > tiny;
  if (inverted) v = 1 / v;
  const bool scaled = std::fabs(lens_unit_mm - 1) >= tiny;
  if (scaled) v *= lens_unit_mm;
  int i = nearest_radius(static_cast<long>(std::fabs(v) * units_per_mm + 0.5));
  const bool negative = v < 0;
  if (kind == sheet_step_up) {
    if (negative) i = i >= n ? n : i + 1;
    else if (i > 0) --i;
  } else if (kind == sheet_step_down) {
    if (negative) {
      if (i > 0) --i;
    } else {
      i = i >= n ? n : i + 1;
    }
  }
  v = i >= n ? 0.0 : (negative ? -1 : 1) * test_glass_radii[i] / units_per_mm;
  if (scaled) v /= lens_unit_mm;
  if (shows_curvature && std::fabs(v) > tiny) v = 1 / v;
  return v;
}
