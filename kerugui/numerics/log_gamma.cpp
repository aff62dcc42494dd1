// ln Gamma(x) by Lanczos' series with six terms (error below 2e-10 for x > 0),
// written for Gamma(x + 1) and divided by x.
#include "numerics/numerics.h"

#include <cmath>
#include <limits>

double log_gamma(double x) {
  static const double c[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                              -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
  const double shifted = x + 5.5;
  double series = 1.000000000190015;
  for (int j = 0; j < 6; ++j) series += c[j] / (x + j + 1);
  return (x + 0.5) * std::log(shifted) - shifted + std::log(2.5066282746310007 * series / x);
}

double factorial(int n) {
  if (n < 0) return std::numeric_limits<double>::quiet_NaN();
  // Products stay exact as far as doubles hold integers exactly; beyond, the series.
  if (n <= 22) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
  }
  return std::exp(log_gamma(n + 1.0));
}

double binomial(int n, int k) {
  if (k < 0 || k > n) return 0.0;
  return std::floor(0.5 + std::exp(log_gamma(n + 1.0) - log_gamma(k + 1.0) - log_gamma(n - k + 1.0)));
}
