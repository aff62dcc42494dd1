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

// The series' terms k .. n - 1 in t^2 by Horner's rule, written out term by term at compile
// time: a loop over the terms costs more in its counting than in its arithmetic.
template <int k, int n>
inline double series_sum(double t2) {
  if constexpr (k == n - 1) return series[k];
  else return series[k] + t2 * series_sum<k + 1, n>(t2);
}
}  // namespace sinc_detail

[[gnu::always_inline]] inline double sinc(double t) {
  const double t2 = t * t;
  if (t2 > 9) return std::sin(t) / t;
  // The terms left off are below 1e-16: from (-t^2)^7 on within |t| <= 1/2, most samples'
  // runs, from (-t^2)^9 on within |t| <= 1 and from (-t^2)^12 on within |t| <= 2.
  if (t2 <= 0.25) return sinc_detail::series_sum<0, 7>(t2);
  if (t2 <= 1) return sinc_detail::series_sum<0, 9>(t2);
  if (t2 <= 4) return sinc_detail::series_sum<0, 12>(t2);
  return sinc_detail::series_sum<0, sinc_detail::terms>(t2);
}
