// The fast remainder against the C library's fmod, bit for bit: edge cases around the
// multiples of the divisor and a spread of random values over every size the quotient takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/exact_remainder.h"

namespace {

bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr double divisors[] = {2.0 * std::numbers::pi, 1.0, 0.1, 3.0, 1e-300, 1e300};

TEST(exact_fmod, the_neighbours_of_each_multiple_and_the_special_values_match_fmod) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double y : divisors) {
    std::vector<double> xs = {0.0,
                              -0.0,
                              y,
                              -y,
                              std::nextafter(y, 0.0),
                              std::nextafter(y, inf),
                              inf,
                              -inf,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::denorm_min()};
    // Either side of k y for quotients up to past the point where fmod takes over.
    for (double k = 1; k < 0x1p52; k *= 3)
      for (const double m : {k * y, std::nextafter(k * y, 0.0), std::nextafter(k * y, inf)})
        for (const double x : {m, std::nextafter(m, 0.0), std::nextafter(m, inf)}) {
          xs.push_back(x);
          xs.push_back(-x);
        }
    for (const double x : xs) EXPECT_TRUE(same_bits(exact_fmod(x, y), std::fmod(x, y))) << x << " mod " << y;
  }
}

TEST(exact_fmod, random_values_of_every_size_match_fmod) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  for (const double y : divisors) {
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
      const double x = std::ldexp(mantissa(random), exponent(random)) * y * (i % 2 ? -1.0 : 1.0);
      mismatches += !same_bits(exact_fmod(x, y), std::fmod(x, y));
    }
    EXPECT_EQ(mismatches, 0) << "divisor " << y;
  }
}

}  // namespace
