// Scalar functions and interpolation reached from typed lines.
#include <cmath>
#include <numbers>

#include "general_builtins_fixture.h"

namespace {

// Evaluates scalar functions and table interpolation through typed assignments and compares the
// work variables they fill. Unlike a file built-in, a function that refuses its arguments fails
// the whole line: run returns the code and the assignment does not take place.
TEST_F(general_builtins, ScalarFunctionsAgainstClosedFormsAndTables) {
  // A tolerance of 0 asks for the exact value. Halves round away from zero, so -2.5 gives -3, and
  // round stops at the largest 32-bit integer, so 1e30 gives 2147483647.
  const struct {
    const char* call;
    double expected;
    double tolerance;
  } cases[] = {
      {"sin(0.5)", 0.479425538604203, 1e-15},
      {"acos(-1)", std::numbers::pi, 1e-15},
      {"pow(2, 10)", 1024.0, 0.0},
      {"log10(1000)", 3.0, 1e-15},
      {"atan2(0, 0)", 0.0, 0.0},
      {"atan2(1, 0)", std::numbers::pi / 2, 1e-15},
      {"round(-2.5)", -3.0, 0.0},
      {"round(2.4999)", 2.0, 0.0},
      {"round(1e30)", 2147483647.0, 0.0},
      {"min(3, -4)", -4.0, 0.0},
      {"round_significant(3.14159, 3)", 3.14, 1e-15},
      // Abramowitz and Stegun, table 9.1.
      {"bessel_j0(1)", 0.7651976866, 5e-11},
      {"bessel_j1(1)", 0.4400505857, 5e-11},
      {"bessel_j1(-1)", -0.4400505857, 5e-11},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("result_double = ") + c.call), 0) << c.call;
    EXPECT_NEAR(result_double(), c.expected, c.tolerance) << c.call;
  }
  ASSERT_EQ(run("result_int = nint(-2.5)"), 0);
  EXPECT_EQ(result_int(), -3);
}

TEST_F(general_builtins, NegativeZeroHasARootAndOutOfDomainArgumentsFail) {
  ASSERT_EQ(run("result_double = sqrt(-0.0)"), 0);
  EXPECT_EQ(result_double(), 0.0);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(result_double()));
  const struct {
    const char* call;
    int status;
  } refusals[] = {{"asin(1.0000001)", -35}, {"acos(-1.5)", -35}, {"sqrt(-1e-300)", -34},
                  {"log(0)", -86},          {"log10(-1)", -86},  {"pow(0, -1)", -36}};
  for (const auto& r : refusals) {
    // A known value set before each line shows that the refused call left the target untouched.
    doubles("result_double")[0] = 7.0;
    EXPECT_EQ(run(std::string("result_double = ") + r.call), r.status) << r.call;
    EXPECT_EQ(result_double(), 7.0) << r.call;
  }
}

TEST_F(general_builtins, InterpolationThroughTablesOfTheLine) {
  double* x = doubles("table_x");
  double* y = doubles("table_y");
  for (int k = 0; k < 3; ++k) x[k] = k, y[k] = k * k;
  // The third argument is the number of points, the fourth the x to evaluate. The points (0,0),
  // (1,1), (2,4) give 9 at x = 3, beyond the table's last x.
  ASSERT_EQ(run("result_double = interpolate(&table_x, &table_y, 3, 3)"), 0);
  EXPECT_NEAR(result_double(), 9.0, 1e-12);  // the parabola through the points
  EXPECT_EQ(run("result_double = interpolate(&table_x, &table_y, 1001, 3)"), -59);
  // The first two points now share x = 0, so no line through them exists and a count of 2 is
  // refused.
  x[1] = 0.0;
  EXPECT_EQ(run("result_double = interpolate(&table_x, &table_y, 2, 3)"), -59);
}

}  // namespace
