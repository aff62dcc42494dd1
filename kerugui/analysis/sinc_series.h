// The series of sin(t) / t in t^2, which the vector kernels built for AVX2 share with the
// baseline code: its coefficients are constants, and its sum is always inlined and taken by
// a vector build only for that build's own vector type.
#pragma once

#include <array>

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

// Where the series stops: the terms left off are below 1e-16 from (-t^2)^7 on within
// |t| <= 1/2, most samples' runs, from (-t^2)^9 on within |t| <= 1 and from (-t^2)^12 on
// within |t| <= 2; beyond |t| = 3 the sine itself is cheaper.
constexpr double last_series_square = 9;

// The series' terms k .. n - 1 in t^2 by Horner's rule, written out term by term at compile
// time: a loop over the terms costs more in its counting than in its arithmetic. T is a
// double or a vector of them.
template <int k, int n, class T>
[[gnu::always_inline]] inline T series_sum(T t2) {
  if constexpr (k == n - 1) return T{} + series[k];
  else return series[k] + t2 * series_sum<k + 1, n>(t2);
}
}  // namespace sinc_detail
