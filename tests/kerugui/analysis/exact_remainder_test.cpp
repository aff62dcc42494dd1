// The fast remainder against the C library's fmod, bit for bit: edge cases around the
// multiples of the divisor and a spread of random values over every size the quotient takes.
// The whole degrees of a phase against fmod's remainder rounded half up, on both sides of each
// half degree and each whole turn, and past the size where the remainder takes over.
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

// fmod's remainder rounded half up: 0 .. 360, where 0 and 360 are the same place in a turn.
bool same_degree(double a) {
  const int expected = static_cast<int>(std::fmod(a, 360.0) + 0.5), got = whole_degrees(a);
  return got >= 0 && got <= 360 && (got - expected) % 360 == 0;
}

TEST(whole_degrees, each_half_degree_and_each_turn_round_as_the_remainder_does) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> as = {0.0, 0.5, 359.5, 360.0, 0x1p40, 0x1p52, 1e300};
  for (double turns = 1; turns < 0x1p45; turns *= 7)
    for (const double degrees : {0.0, 0.5, 179.5, 359.5, 360.0}) {
      const double m = turns * 360 + degrees;
      for (const double a : {m, std::nextafter(m, 0.0), std::nextafter(m, inf)}) as.push_back(a);
    }
  for (const double a : as) EXPECT_TRUE(same_degree(a)) << a << " degrees gave " << whole_degrees(a);
}

TEST(whole_degrees, random_phases_of_every_size_round_as_the_remainder_does) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-20, 60);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) mismatches += !same_degree(std::ldexp(mantissa(random), exponent(random)));
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
