// sin(t) / t, which the transfer function takes twice for each sample of the sheared pupil:
// its series where that converges fast, the sine beyond.
#pragma once

#include <array>
#include <cmath>

namespace sinc_detail {
// Terms of the series in t^2 up to (-t^2)^13 / 27!: within |t| <= 3 those left off are below
// 1e-14 of the sum.
constexpr int terms = 14;
constexpr std::array<double, terms> coefficients() {
  std::array<double, terms> c{};
  double v = 1;
  for (int k = 0; k < terms; ++k) {
    c[k] = v;
    v = -v / ((2 * k + 2) * (2 * k + 3));
  }
  return c;
}
constexpr std::array<double, terms> series = coefficients();

// The series' first n terms in t^2, by Horner's rule; n is fixed, so the loop unrolls.
template <int n>
inline double series_sum(double t2) {
  double v = series[n - 1];
  for (int k = n - 2; k >= 0; --k) v = v * t2 + series[k];
  return v;
}
}  // namespace sinc_detail

inline double sinc(double t) {
  const double t2 = t * t;
  if (t2 > 9) return std::sin(t) / t;
  // Within |t| <= 1/2, most samples' runs, the terms from (-t^2)^7 on are below 1e-16.
  if (t2 <= 0.25) return sinc_detail::series_sum<7>(t2);
  return sinc_detail::series_sum<sinc_detail::terms>(t2);
}
