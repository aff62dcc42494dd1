// K0 by the polynomial approximations of Abramowitz and Stegun: 9.8.5 (with I0 from 9.8.1)
// for x <= 2, error below 1e-8; 9.8.6 for x > 2, relative error below 1.9e-7.
#include "numerics/numerics.h"

#include <cmath>

namespace {

double bessel_i0_small(double x) {
  const double t = x / 3.75;
  const double t2 = t * t;
  return 1.0 +
         t2 * (3.5156229 + t2 * (3.0899424 + t2 * (1.2067492 + t2 * (0.2659732 + t2 * (0.0360768 + t2 * 0.0045813)))));
}

}  // namespace

double bessel_k0(double x) {
  if (x <= 2.0) {
    const double q = x * x / 4.0;
    return -std::log(x / 2.0) * bessel_i0_small(x) +
           (-0.57721566 +
            q * (0.42278420 +
                 q * (0.23069756 + q * (0.03488590 + q * (0.00262698 + q * (0.00010750 + q * 0.00000740))))));
  }
  const double r = 2.0 / x;
  return std::exp(-x) / std::sqrt(x) *
         (1.25331414 +
          r * (-0.07832358 +
               r * (0.02189568 + r * (-0.01062446 + r * (0.00587872 + r * (-0.00251540 + r * 0.00053208))))));
}
