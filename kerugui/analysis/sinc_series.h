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

// The exponent of the largest power of two below m (m >= 2).
constexpr int half_level(int m) {
  int level = 0;
  while ((2 << level) < m) ++level;
  return level;
}

// The series' terms k .. n - 1 in t^2, split where a power of two of terms ends and the two
// parts summed side by side (Estrin's scheme), written out at compile time: the sum waits on
// some four products and sums in a row instead of one for each term, which the vectors of
// the transfer function's samples would otherwise wait on one after another. powers[j] holds
// t^2 to the power 2^j. T is a double or a vector of them.
template <int k, int n, class T>
[[gnu::always_inline]] inline T series_part(const T* powers) {
  if constexpr (n - k == 1) return T{} + series[k];
  else {
    constexpr int level = half_level(n - k);
    return series_part<k, k + (1 << level)>(powers) + powers[level] * series_part<k + (1 << level), n>(powers);
  }
}

// The series' first n terms in t2 = t^2.
template <int n, class T>
[[gnu::always_inline]] inline T series_sum(T t2) {
  const T t4 = t2 * t2, t8 = t4 * t4;
  const T powers[] = {t2, t4, t8, t8 * t8};
  return series_part<0, n>(powers);
}
}  // namespace sinc_detail
