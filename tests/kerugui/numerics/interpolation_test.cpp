#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

double cubic(double x) { return 2.0 - x + 0.5 * x * x - 0.25 * x * x * x; }
double cubic_slope(double x) { return -1.0 + x - 0.75 * x * x; }

struct NevilleCase {
  const char* name;
  std::vector<double> xa;
  std::vector<double> ya;
  double x;
  int status;
  double expected;
};

TEST(PolyInterp, Cases) {
  const NevilleCase cases[] = {
      {"parabola extrapolated", {0, 1, 2}, {0, 1, 4}, 3.0, 0, 9.0},
      {"cubic between unequal knots", {-1, 0.5, 2, 4}, {cubic(-1), cubic(0.5), cubic(2), cubic(4)}, 1.3, 0, cubic(1.3)},
      {"cubic at a knot", {-1, 0.5, 2, 4}, {cubic(-1), cubic(0.5), cubic(2), cubic(4)}, 2.0, 0, cubic(2.0)},
      {"line", {1, 3}, {2, 6}, 2.0, 0, 4.0},
      {"equal abscissae", {1, 1}, {0, 1}, 0.5, -1, 0.0},
      {"single point", {1}, {1}, 0.5, -1, 0.0},
  };
  for (const auto& c : cases) {
    double y = -99.0;
    EXPECT_EQ(poly_interp(c.xa.data(), c.ya.data(), static_cast<int>(c.xa.size()), c.x, &y), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_NEAR(y, c.expected, 1e-13) << c.name;
    }
  }
}

class Spline : public ::testing::Test {
 protected:
  void SetUp() override { numerics_reset(); }
  void TearDown() override { numerics_reset(); }
};

TEST_F(Spline, ReproducesACubicBetweenTheKnots) {
  for (const std::vector<double>& knots :
       {std::vector<double>{-1, 0, 1.5, 3}, std::vector<double>{-2, -1.2, 0, 0.3, 1, 2.5, 4}}) {
    std::vector<double> values;
    for (const double x : knots) values.push_back(cubic(x));
    ASSERT_EQ(spline_setup(knots.data(), values.data(), static_cast<int>(knots.size())), 0);
    // Increasing then decreasing x: the remembered interval must not mislead.
    for (const double x : {knots.front(), -0.5, 0.2, 1.4, 2.9, knots.back(), 0.0, -0.9}) {
      double v, s;
      ASSERT_EQ(spline_eval_deriv(x, &v, &s), 0);
      EXPECT_NEAR(v, cubic(x), 1e-12) << x;
      EXPECT_NEAR(s, cubic_slope(x), 1e-11) << x;
    }
  }
}

TEST_F(Spline, FewPointsGiveLineAndParabola) {
  const double x2[2] = {1, 3}, y2[2] = {1, 5};
  ASSERT_EQ(spline_setup(x2, y2, 2), 0);
  double v, s;
  spline_eval_deriv(2.5, &v, &s);
  EXPECT_DOUBLE_EQ(v, 4.0);
  EXPECT_DOUBLE_EQ(s, 2.0);

  const double x3[3] = {0, 1, 3}, y3[3] = {0, 1, 9};  // y = x^2
  ASSERT_EQ(spline_setup(x3, y3, 3), 0);
  spline_eval_deriv(2.0, &v, &s);
  EXPECT_NEAR(v, 4.0, 1e-14);
  EXPECT_NEAR(s, 4.0, 1e-14);
}

TEST_F(Spline, HoldsEndValuesOutsideTheKnots) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {5, 1, 2, 7};
  ASSERT_EQ(spline_setup(x, y, 4), 0);
  double v, s;
  spline_eval_deriv(-1.0, &v, &s);
  EXPECT_EQ(v, 5.0);
  EXPECT_EQ(s, 0.0);
  spline_eval_deriv(3.5, &v, &s);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(s, 0.0);
}

TEST_F(Spline, BadPointsLeaveNoSpline) {
  const double good_x[3] = {0, 1, 2}, y[3] = {0, 1, 2};
  ASSERT_EQ(spline_setup(good_x, y, 3), 0);
  const double bad_x[3] = {0, 1, 1};
  EXPECT_EQ(spline_setup(bad_x, y, 3), -192);
  double v, s;
  EXPECT_EQ(spline_eval_deriv(0.5, &v, &s), -193);
  EXPECT_EQ(spline_setup(good_x, y, 1), -192);
  EXPECT_EQ(spline_eval_deriv(0.5, &v, &s), -193);
}

}  // namespace
