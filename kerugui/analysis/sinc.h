// sin(t) / t, which the transfer function takes twice for each sample of the sheared pupil:
// its series where that converges fast, the sine beyond.
#pragma once

#include <cmath>

#include "analysis/sinc_series.h"

[[gnu::always_inline]] inline double sinc(double t) {
  using namespace sinc_detail;
  const double t2 = t * t;
  if (t2 > last_series_square) return std::sin(t) / t;
  if (t2 <= 0.25) return series_sum<7>(t2);
  if (t2 <= 1) return series_sum<9>(t2);
  if (t2 <= 4) return series_sum<12>(t2);
  return series_sum<terms>(t2);
}
