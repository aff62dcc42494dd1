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
}  // namespace sinc_detail

inline double sinc(double t) {
  const double t2 = t * t;
  if (t2 > 9) return std::sin(t) / t;
  using sinc_detail::series;
  // Within |t| <= 1/2, most samples' runs, the terms from (-t^2)^7 on are below 1e-16.
  if (t2 <= 0.25) {
    double v = series[6];
    v = v * t2 + series[5];
    v = v * t2 + series[4];
    v = v * t2 + series[3];
    v = v * t2 + series[2];
    v = v * t2 + series[1];
    return v * t2 + series[0];
  }
  double v = series[13];
  v = v * t2 + series[12];
  v = v * t2 + series[11];
  v = v * t2 + series[10];
  v = v * t2 + series[9];
  v = v * t2 + series[8];
  v = v * t2 + series[7];
  v = v * t2 + series[6];
  v = v * t2 + series[5];
  v = v * t2 + series[4];
  v = v * t2 + series[3];
  v = v * t2 + series[2];
  v = v * t2 + series[1];
  return v * t2 + series[0];
}
