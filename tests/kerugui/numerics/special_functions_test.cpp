#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

struct ValueCase {
  const char* name;
  double value;
  double expected;
  double tolerance;
};

// Reference values from tables of the functions (Abramowitz and Stegun; complete elliptic
// integrals at k = 1/sqrt 2; Gamma at half-integers; Carlson's own check values). Below
// x = 2, K0 carries the 1.6e-7 relative error of the I0 approximation times ln(2/x).
TEST(SpecialFunctions, AgreeWithTabulatedValues) {
  const double pi = std::numbers::pi;
  const ValueCase cases[] = {
      {"K0(2)", bessel_k0(2.0), 0.1138938727, 1e-8},
      {"K0(0.1)", bessel_k0(0.1), 2.4270690247, 1e-8},
      {"K0(1)", bessel_k0(1.0), 0.4210244382, 2e-7},
      {"K0(5)", bessel_k0(5.0), 0.0036910983340, 0.0036910983 * 1.9e-7},
      {"ln Gamma(0.5)", log_gamma(0.5), 0.5 * std::log(pi), 1e-10},
      {"ln Gamma(10)", log_gamma(10.0), std::log(362880.0), 1e-10},
      {"5!", factorial(5), 120, 0},
      {"20!", factorial(20), 2432902008176640000.0, 0},
      {"30!", factorial(30), 2.652528598121910e32, 2.65e32 * 1e-9},
      {"C(10, 3)", binomial(10, 3), 120, 0},
      {"C(52, 5)", binomial(52, 5), 2598960, 0},
      {"K(1/sqrt 2)", elliptic_f(pi / 2, std::sqrt(0.5)), 1.8540746773013719, 1e-14},
      {"E(1/sqrt 2)", elliptic_e(pi / 2, std::sqrt(0.5)), 1.3506438810476755, 1e-14},
      {"F(phi, 0) = phi", elliptic_f(0.7, 0.0), 0.7, 1e-15},
      {"E(pi/2, 1) = 1", elliptic_e(pi / 2, 1.0), 1.0, 1e-14},
      {"F(pi/4, 1) = atanh(sin)", elliptic_f(pi / 4, 1.0), std::atanh(std::sin(pi / 4)), 1e-14},
      {"R_F(1, 2, 0)", carlson_rf(1, 2, 0), 1.3110287771461, 1e-12},
      {"R_D(0, 2, 1)", carlson_rd(0, 2, 1), 1.7972103521034, 1e-12},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
}

// F(phi, k) by Simpson's rule over its integrand, independent of Carlson's forms.
double elliptic_f_by_quadrature(double phi, double k) {
  const int n = 20000;
  const double h = phi / n;
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double s = std::sin(i * h);
    const double w = i == 0 || i == n ? 1.0 : (i % 2 ? 4.0 : 2.0);
    sum += w / std::sqrt(1.0 - k * k * s * s);
  }
  return sum * h / 3.0;
}

TEST(SpecialFunctions, OutsideTheDomainIsNaNAtOnce) {
  const double pi = std::numbers::pi;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    double (*f)(double, double, double);
    double x, y, z;
  } carlson[] = {
      {"R_F(0, 0, 1)", carlson_rf, 0, 0, 1},
      {"R_F(-1, 1, 1)", carlson_rf, -1, 1, 1},
      {"R_F(1, NaN, 1)", carlson_rf, 1, nan, 1},
      {"R_F(1, 1, inf)", carlson_rf, 1, 1, inf},
      {"R_D(0, 0, 1)", carlson_rd, 0, 0, 1},
      {"R_D(1, 1, 0)", carlson_rd, 1, 1, 0},
      {"R_D(1, -1, 1)", carlson_rd, 1, -1, 1},
      {"R_D(NaN, 1, 1)", carlson_rd, nan, 1, 1},
      {"R_F(1e308 x3) overflows", carlson_rf, 1e308, 1e308, 1e308},
  };
  for (const auto& c : carlson) EXPECT_TRUE(std::isnan(c.f(c.x, c.y, c.z))) << c.name;
  const struct {
    const char* name;
    double phi, k;
  } elliptic[] = {{"F(1, NaN)", 1.0, nan}, {"F(pi/2, 2)", pi / 2, 2.0}, {"F(NaN, 0.5)", nan, 0.5}};
  for (const auto& c : elliptic) {
    EXPECT_TRUE(std::isnan(elliptic_f(c.phi, c.k))) << c.name;
    EXPECT_TRUE(std::isnan(elliptic_e(c.phi, c.k))) << c.name;
  }
  // k > 1 is inside the domain while k sin(phi) stays below 1.
  EXPECT_NEAR(elliptic_f(0.3, 2.0), elliptic_f_by_quadrature(0.3, 2.0), 1e-12);
}

double shifted_parabola(double x) { return (x - 1.5) * (x - 1.5) + 2.0; }

double cosine(double x) { return std::cos(x); }

TEST(Minimize, FindsTheMinimumFromAnyStartingPair) {
  // The search stops when x is known to 2e-4 relative; f is then within about
  // (2e-4 x)^2 f''/2 of its minimum.
  double x = 0;
  EXPECT_NEAR(minimize_1d(shifted_parabola, -10.0, -9.0, &x, false), 2.0, 1e-7);
  EXPECT_NEAR(x, 1.5, 2e-4 * 1.5);
  EXPECT_NEAR(minimize_1d(cosine, 2.0, 2.5, &x, false), -1.0, 1e-6);
  EXPECT_NEAR(x, std::numbers::pi, 2e-4 * std::numbers::pi);

  const min_bracket br = bracket_minimum(shifted_parabola, 5.0, 4.0);
  EXPECT_LT(br.fb, br.fa);
  EXPECT_LT(br.fb, br.fc);
  EXPECT_LT((br.a - 1.5) * (br.c - 1.5), 0.0) << "the minimum lies between a and c";
}

TEST(PolyRoots, FindsRealAndComplexRoots) {
  // (z - 1)(z - 2)(z - 3) = z^3 - 6 z^2 + 11 z - 6, and z^2 + 1.
  const cplx cubic[4] = {{-6, 0}, {11, 0}, {-6, 0}, {1, 0}};
  cplx roots[3];
  ASSERT_EQ(poly_roots(cubic, 3, roots, true), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(roots[i].re, i + 1.0, 1e-12);
    EXPECT_EQ(roots[i].im, 0.0);
  }
  const cplx quadratic[3] = {{1, 0}, {0, 0}, {1, 0}};
  ASSERT_EQ(poly_roots(quadratic, 2, roots, false), 0);
  EXPECT_NEAR(std::fabs(roots[0].im), 1.0, 1e-12);
  EXPECT_NEAR(roots[0].im + roots[1].im, 0.0, 1e-12);
  EXPECT_NEAR(roots[0].re, 0.0, 1e-12);
}

// A polynomial of degree 3 in each variable is reproduced exactly with its own derivatives.
double patch(double x, double y) { return 1 + 2 * x - y + x * y + x * x * x * y * y - 0.5 * y * y * y; }
double patch_x(double x, double y) { return 2 + y + 3 * x * x * y * y; }
double patch_y(double x, double y) { return -1 + x + 2 * x * x * x * y - 1.5 * y * y; }
double patch_xy(double x, double y) { return 1 + 6 * x * x * y; }

TEST(Bicubic, ReproducesABicubicPolynomial) {
  const double x1l = 0.5, x1u = 2.0, x2l = -1.0, x2u = 0.25;
  const double cx[4] = {x1l, x1u, x1u, x1l};
  const double cy[4] = {x2l, x2l, x2u, x2u};
  double y[4], y1[4], y2[4], y12[4];
  for (int k = 0; k < 4; ++k) {
    y[k] = patch(cx[k], cy[k]);
    y1[k] = patch_x(cx[k], cy[k]);
    y2[k] = patch_y(cx[k], cy[k]);
    y12[k] = patch_xy(cx[k], cy[k]);
  }
  for (const auto& [x1, x2] : {std::pair{0.7, -0.3}, std::pair{1.9, 0.2}, std::pair{1.0, -1.0}}) {
    double v, g1, g2;
    ASSERT_EQ(bicubic_interp(y, y1, y2, y12, x1l, x1u, x2l, x2u, x1, x2, &v, &g1, &g2), 0);
    EXPECT_NEAR(v, patch(x1, x2), 1e-13);
    EXPECT_NEAR(g1, patch_x(x1, x2), 1e-12);
    EXPECT_NEAR(g2, patch_y(x1, x2), 1e-12);
  }
  double v, g1, g2;
  EXPECT_EQ(bicubic_interp(y, y1, y2, y12, 1.0, 1.0, x2l, x2u, 1.0, 0.0, &v, &g1, &g2), -213);
}

}  // namespace
