#pragma once
// Counts of samples or profiles made from a quotient of reals, which a near-zero divisor or an
// infinite or NaN argument can take beyond any int: held to the count the caller takes at most
// before the conversion, never converted out of range.

#include <cmath>

// |x| rounded to the nearest whole number, at most `most`: an infinity gives most, NaN 0.
inline int rounded_magnitude(double x, int most) {
  const double r = std::floor(std::fabs(x) + 0.5);
  if (std::isnan(r)) return 0;
  return r < most ? static_cast<int>(r) : most;
}
