// The transfer function's sin(t) / t against the sine's own quotient, on both sides of the
// places where each length of its series hands over to the next and the longest to the sine.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/sinc.h"

namespace {

TEST(sinc, matches_the_sines_quotient_to_the_last_digits_on_both_sides_of_each_hand_over) {
  EXPECT_EQ(sinc(0.0), 1.0);
  for (int i = -45000; i <= 45000; ++i) {
    if (i == 0) continue;
    const double t = i * 1e-4, expected = std::sin(t) / t;
    ASSERT_NEAR(sinc(t), expected, 1e-14 * std::fabs(expected) + 1e-300) << t;
  }
  for (const double t : {0.4999999999, 0.5, 0.5000000001, 0.9999999999, 1.0, 1.0000000001, 1.9999999999, 2.0,
                         2.0000000001, 2.9999999999, 3.0, 3.0000000001, -3.0, 1e-9, 1e3})
    EXPECT_NEAR(sinc(t), std::sin(t) / t, 1e-14) << t;
}

}  // namespace
