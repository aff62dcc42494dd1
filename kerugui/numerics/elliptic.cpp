// Incomplete elliptic integrals through Carlson's symmetric forms, evaluated by the
// duplication theorem: each step moves the arguments toward their mean by a factor 4,
// and once they agree to tol the Taylor series about the mean finishes the job with an
// error of order tol^6.
#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double rf_tol = 0.0025;
constexpr double rd_tol = 0.0015;
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

bool finite_non_negative(double v) { return std::isfinite(v) && v >= 0.0; }

}  // namespace

// The duplication converges only for finite non-negative arguments of which at most one is
// zero; anywhere else (NaN included) it would never meet its tolerance, so the answer is NaN.
double carlson_rf(double x, double y, double z) {
  if (!finite_non_negative(x) || !finite_non_negative(y) || !finite_non_negative(z) ||
      (x == 0.0) + (y == 0.0) + (z == 0.0) > 1)
    return not_a_number;
  double mean;
  double dx, dy, dz;
  for (;;) {
    const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    const double lambda = sx * (sy + sz) + sy * sz;
    x = 0.25 * (x + lambda);
    y = 0.25 * (y + lambda);
    z = 0.25 * (z + lambda);
    mean = (x + y + z) / 3.0;
    // Arguments that overflow, or that underflow to two zeros, leave no mean to converge to.
    if (!(mean > 0.0) || !std::isfinite(mean)) return not_a_number;
    dx = (mean - x) / mean;
    dy = (mean - y) / mean;
    dz = (mean - z) / mean;
    if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < rf_tol) break;
  }
  const double e2 = dx * dy - dz * dz;
  const double e3 = dx * dy * dz;
  return (1.0 - e2 / 10.0 + e3 / 14.0 + e2 * e2 / 24.0 - 3.0 * e2 * e3 / 44.0) / std::sqrt(mean);
}

// R_D further needs z > 0 and x + y > 0.
double carlson_rd(double x, double y, double z) {
  if (!finite_non_negative(x) || !finite_non_negative(y) || !finite_non_negative(z) || z == 0.0 || x + y == 0.0)
    return not_a_number;
  double sum = 0.0;
  double factor = 1.0;
  double mean;
  double dx, dy, dz;
  for (;;) {
    const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    const double lambda = sx * (sy + sz) + sy * sz;
    sum += factor / (sz * (z + lambda));
    factor *= 0.25;
    x = 0.25 * (x + lambda);
    y = 0.25 * (y + lambda);
    z = 0.25 * (z + lambda);
    mean = (x + y + 3.0 * z) / 5.0;
    if (!(mean > 0.0) || !std::isfinite(mean)) return not_a_number;
    dx = (mean - x) / mean;
    dy = (mean - y) / mean;
    dz = (mean - z) / mean;
    if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < rd_tol) break;
  }
  const double xy = dx * dy;
  const double zz = dz * dz;
  const double e2 = xy - 6.0 * zz;
  const double e3 = (3.0 * xy - 8.0 * zz) * dz;
  const double e4 = 3.0 * (xy - zz) * zz;
  const double e5 = xy * zz * dz;
  const double series = 1.0 - 3.0 * e2 / 14.0 + e3 / 6.0 + 9.0 * e2 * e2 / 88.0 - 3.0 * e4 / 22.0 -
                        9.0 * e2 * e3 / 52.0 + 3.0 * e5 / 26.0;
  return 3.0 * sum + factor * series / (mean * std::sqrt(mean));
}

double elliptic_f(double phi, double k) {
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  return s * carlson_rf(c * c, (1.0 - s * k) * (1.0 + s * k), 1.0);
}

double elliptic_e(double phi, double k) {
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  const double cc = c * c;
  const double q = (1.0 - s * k) * (1.0 + s * k);
  const double ks = k * s;
  return s * (carlson_rf(cc, q, 1.0) - ks * ks * carlson_rd(cc, q, 1.0) / 3.0);
}
