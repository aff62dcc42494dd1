#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raytrace/surface_geometry.h"

namespace {

surface_record blank_surface() {
  surface_record s;
  std::memset(&s, 0, sizeof s);
  return s;
}

sag_normal evaluate(const surface_record& s, double x, double y) {
  sag_normal out;
  std::memset(&out, 0xff, sizeof out);  // every field must be written
  surface_sag_normal(s, x, y, out);
  return out;
}

TEST(SurfaceSag, SphereAndPlaneValues) {
  surface_record sphere = blank_surface();
  sphere.surface_type = 1;
  sphere.CV = 0.1;
  sag_normal on = evaluate(sphere, 3.0, 4.0);
  EXPECT_EQ(on.miss, 0);
  EXPECT_NEAR(on.sag, 10.0 - std::sqrt(75.0), 1e-12);  // R - sqrt(R^2 - r^2)
  EXPECT_NEAR(on.sag, 1.339746, 1e-6);
  EXPECT_NEAR(on.normal[0], -0.3, 1e-12);
  EXPECT_NEAR(on.normal[1], -0.4, 1e-12);
  EXPECT_NEAR(on.normal[2], 0.866025, 1e-6);

  sag_normal off = evaluate(sphere, 8.0, 8.0);
  EXPECT_EQ(off.miss, 1);
  EXPECT_DOUBLE_EQ(off.sag, 10.0);
  EXPECT_DOUBLE_EQ(off.normal[2], 1.0);

  surface_record plane = blank_surface();
  plane.CV = 5.0;  // not read for a plane
  sag_normal flat = evaluate(plane, 2.0, -7.0);
  EXPECT_EQ(flat.miss, 0);
  EXPECT_EQ(flat.sag, 0.0);
  EXPECT_EQ(flat.normal[2], 1.0);
  EXPECT_EQ(flat.x, 2.0);
  EXPECT_EQ(flat.y, -7.0);
}

TEST(SurfaceSag, ConicMatchesClosedForm) {
  // Paraboloid z = c r^2 / 2 and an ellipsoid against their implicit forms.
  struct conic_case {
    double cv, cc, x, y;
  } cases[] = {{0.05, -1.0, 3.0, -2.0}, {0.02, 0.5, 10.0, 5.0}, {-0.04, -3.0, 4.0, 4.0}};
  for (const auto& c : cases) {
    surface_record s = blank_surface();
    s.surface_type = 4;
    s.CV = c.cv;
    s.CC = c.cc;
    const sag_normal out = evaluate(s, c.x, c.y);
    const double r2 = c.x * c.x + c.y * c.y;
    // Implicit conic: r^2 - 2 z / c + (1 + k) z^2 = 0.
    const double z = out.sag;
    EXPECT_NEAR(r2 - 2.0 * z / c.cv + (1.0 + c.cc) * z * z, 0.0, 1e-9) << c.cv << " " << c.cc;
    // Gradient of the implicit form gives the normal direction.
    const double gx = -2.0 * c.x, gy = -2.0 * c.y, gz = 2.0 / c.cv - 2.0 * (1.0 + c.cc) * z;
    const double len = std::sqrt(gx * gx + gy * gy + gz * gz) * (gz < 0 ? -1.0 : 1.0);
    EXPECT_NEAR(out.normal[0], gx / len, 1e-12);
    EXPECT_NEAR(out.normal[1], gy / len, 1e-12);
    EXPECT_NEAR(out.normal[2], gz / len, 1e-12);
  }
}

TEST(SurfaceSag, StandardAsphereTextbookValue) {
  std::vector<double> terms = {0, 0, 1e-4, 0, 0, 0};
  asphere_record a{};
  a.asphere_kind = 0;
  a.working_count = 6;
  a.working = terms.data();
  surface_record s = blank_surface();
  s.surface_type = 5;
  s.asphere_record = &a;
  const sag_normal out = evaluate(s, 10.0, 0.0);
  EXPECT_NEAR(out.sag, 1.0, 1e-12);
  EXPECT_NEAR(out.normal[0], -0.4 / std::sqrt(1.16), 1e-12);
  EXPECT_NEAR(out.normal[0], -0.3714, 1e-4);
  EXPECT_NEAR(out.normal[2], 0.9285, 1e-4);
  EXPECT_EQ(out.normal[1], 0.0);
}

// The normal of every shape must be the normalised (-dz/dx, -dz/dy, 1) of its own sag,
// checked here by central differences.
struct shape_case {
  const char* name;
  int surface_type;
  int kind;  // -1: no asphere record
  std::vector<double> terms;
  double cv, cc, cvx, ccx;
  int toric_axis;
};

TEST(SurfaceSag, NormalIsTheSagGradient) {
  const std::vector<shape_case> cases = {
      {"conic", 4, -1, {}, 0.02, -0.5, 0, 0, 0},
      {"standard asphere", 5, 0, {0, 0, 2e-5, -1e-8, 3e-11, 0}, 0.03, -1.2, 0, 0, 0},
      {"general symmetric", 5, 1, {0.1, 1e-3, 2e-6, -4e-9}, 0.01, 0, 0, 0, 0},
      {"x-y polynomial", 5, 2, {0.0, 1e-3, -2e-3, 1e-4, 2e-4, -3e-4, 1e-6, 2e-6, 3e-6, 4e-6}, 0.01, 0, 0, 0, 0},
      {"iso symmetric", 5, 3, {1e-5, 2e-7, -3e-9}, 0.015, 0.3, 0, 0, 0},
      {"iso x toric", 5, 4, {1e-5, 2e-7}, 0.015, 0, 0, 0, 0},
      {"iso y toric", 5, 5, {1e-5, 2e-7}, 0.015, 0, 0, 0, 0},
      {"all orders", 5, 12, {0.2, 1e-3, 2e-4, 3e-6, 1e-7}, 0.01, 0, 0, 0, 0},
      {"absolute polynomial", 5, 13, {0.0, 1e-3, 2e-3, 1e-4, 2e-4, 3e-4}, 0.01, 0, 0, 0, 0},
      {"biconic", 8, 6, {0.0, 1e-6, 2e-6, 3e-8, 4e-8}, 0.02, -0.5, 0.01, 0.3, 0},
      {"anamorphic", 8, 7, {1e-6, 0.2, 1e-9, -0.1}, 0.02, -0.5, 0.01, 0.3, 0},
      {"cone", 8, 8, {0.2, 1e-4, 2e-6}, 0, 0, 0, 0, 0},
      {"elliptic cone", 8, 9, {0.3, 2.0, 3.0, 1e-5, 2e-5}, 0, 0, 0, 0, 0},
      {"y cylinder", 3, -1, {}, 0.03, 0, 0, 0, 1},
      {"x cylinder", 3, -1, {}, 0, 0, 0.03, 0, 2},
      {"toroid", 6, -1, {}, 0.03, -0.2, 0.01, 0, 1},
      {"toroid with x profile", 6, 4, {1e-6}, 0.01, 0, 0.03, 0, 2},
  };
  const double points[][2] = {{3.0, 2.0}, {-4.0, 1.5}, {2.5, -3.5}, {-1.0, -2.0}};
  for (const shape_case& c : cases) {
    std::vector<double> terms = c.terms;
    asphere_record a{};
    surface_record s = blank_surface();
    s.surface_type = static_cast<std::int16_t>(c.surface_type);
    s.CV = c.cv;
    s.CC = c.cc;
    s.CVX = c.cvx;
    s.CCX = c.ccx;
    s.toric_axis = static_cast<byte_t>(c.toric_axis);
    if (c.kind >= 0) {
      a.asphere_kind = static_cast<byte_t>(c.kind);
      a.working_count = static_cast<std::int16_t>(terms.size());
      a.working = terms.data();
      s.asphere_record = &a;
    }
    for (const auto& p : points) {
      const double h = 1e-6;
      const sag_normal mid = evaluate(s, p[0], p[1]);
      ASSERT_EQ(mid.miss, 0) << c.name;
      const double dzdx = (evaluate(s, p[0] + h, p[1]).sag - evaluate(s, p[0] - h, p[1]).sag) / (2 * h);
      const double dzdy = (evaluate(s, p[0], p[1] + h).sag - evaluate(s, p[0], p[1] - h).sag) / (2 * h);
      const double len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0);
      EXPECT_NEAR(mid.normal[0], -dzdx / len, 1e-7) << c.name << " at " << p[0] << "," << p[1];
      EXPECT_NEAR(mid.normal[1], -dzdy / len, 1e-7) << c.name << " at " << p[0] << "," << p[1];
      EXPECT_NEAR(mid.normal[2], 1.0 / len, 1e-7) << c.name;
    }
  }
}

// Sags of each kind against the series written out by hand: a wrong exponent, a term
// read in the wrong order or a coefficient given to the wrong axis changes these values,
// while the gradient test above would still pass.
TEST(SurfaceSag, SagOfEveryKindMatchesItsWrittenOutSeries) {
  struct sag_case {
    const char* name;
    int surface_type;
    int kind;  // -1: no asphere record
    std::vector<double> terms;
    double cv, cc, cvx, ccx;
    int toric_axis;
    double x, y, sag;
  };
  const double sphere_y3 = 10.0 - std::sqrt(91.0);  // CV 0.1 at height 3
  const std::vector<sag_case> cases = {
      // 0.1 + 0.01 h + 1e-3 h^2 with h = 5
      {"general symmetric", 5, 1, {0.1, 0.01, 1e-3}, 0, 0, 0, 0, 0, 2, 1, 0.175},
      {"symmetric zernike", 5, 10, {0.1, 0.01, 1e-3}, 0, 0, 0, 0, 0, 2, 1, 0.175},
      // 1e-3 r^3 + 1e-4 r^4 with r = 5
      {"iso symmetric", 5, 3, {1e-3, 1e-4}, 0, 0, 0, 0, 0, 3, 4, 0.1875},
      // 1e-2 u^3 + 1e-3 u^4 with u = 2 along the kind's own axis only
      {"iso x toric", 5, 4, {1e-2, 1e-3}, 0, 0, 0, 0, 0, -2, 7, 0.096},
      {"iso y toric", 5, 5, {1e-2, 1e-3}, 0, 0, 0, 0, 0, 7, -2, 0.096},
      // 0.1 + 0.01 r + 1e-4 r^3 with r = 5: odd orders too
      {"all orders", 5, 12, {0.1, 0.01, 0, 1e-4}, 0, 0, 0, 0, 0, 3, 4, 0.1625},
      // 0.5 + 0.1 x + 0.2 y + 0.01 x^2 + 0.02 x y + 0.03 y^2 at (2, 1)
      {"x-y polynomial", 5, 2, {0.5, 0.1, 0.2, 0.01, 0.02, 0.03}, 0, 0, 0, 0, 0, 2, 1, 1.01},
      {"asymmetric zernike", 5, 11, {0.5, 0.1, 0.2, 0.01, 0.02, 0.03}, 0, 0, 0, 0, 0, 2, 1, 1.01},
      {"absolute polynomial", 5, 13, {0.5, 0.1, 0.2, 0.01, 0.02, 0.03}, 0, 0, 0, 0, 0, -2, -1, 1.01},
      // 1e-2 |x|^3 + 2e-2 |y|^3 + 1e-3 x^4 + 2e-3 y^4 at (2, -1); an odd count leaves a[0] out
      {"biconic terms", 8, 6, {1e-2, 2e-2, 1e-3, 2e-3}, 0, 0, 0, 0, 0, 2, -1, 0.118},
      {"biconic terms, odd count", 8, 6, {99.0, 1e-2, 2e-2, 1e-3, 2e-3}, 0, 0, 0, 0, 0, 2, -1, 0.118},
      {"special base", 8, 101, {1e-2, 2e-2, 1e-3, 2e-3}, 0, 0, 0, 0, 0, 2, -1, 0.118},
      // equal sections make the biconic a sphere; each section alone is its own circle
      {"biconic as sphere", 8, 6, {0, 0}, 0.1, 0, 0.1, 0, 0, 3, 4, 10.0 - std::sqrt(75.0)},
      {"biconic y section", 8, 6, {0, 0}, 0.1, 0, 0.05, 0, 0, 0, 3, sphere_y3},
      {"biconic x section", 8, 6, {0, 0}, 0.1, 0, 0.05, 0, 0, 4, 0, 20.0 - std::sqrt(384.0)},
      // 1e-3 (0.5 x^2 + 1.5 y^2)^2 + 1e-5 (1.5 x^2 + 0.5 y^2)^3 at (2, 1)
      {"anamorphic", 8, 7, {1e-3, 0.5, 1e-5, -0.5}, 0, 0, 0, 0, 0, 2, 1, 1e-3 * 3.5 * 3.5 + 1e-5 * 6.5 * 6.5 * 6.5},
      // cone 0.5 r plus 1e-3 r^3 with r = 5
      {"cone", 8, 8, {0.5, 1e-3}, 0, 0, 0, 0, 0, 3, 4, 2.625},
      // 0.5 sqrt((x/2)^2 + (y/4)^2) + 1e-3 |x|^3 + 2e-3 |y|^3 at (2, 4)
      {"elliptic cone", 8, 9, {0.5, 2, 4, 1e-3, 2e-3}, 0, 0, 0, 0, 0, 2, 4, 0.5 * std::sqrt(2.0) + 0.136},
      // torus: y profile of radius 10 wrapped on radius 20 about an axis parallel to y
      {"toroid", 6, -1, {}, 0.1, 0, 0.05, 0, 1, 4, 3, 20.0 - std::sqrt((20.0 - sphere_y3) * (20.0 - sphere_y3) - 16.0)},
      // x profile of radius 20 wrapped on radius 10 about an axis parallel to x
      {"toroid with x profile",
       6,
       4,
       {0},
       0.1,
       0,
       0.05,
       0,
       2,
       3,
       4,
       10.0 - std::sqrt((10.0 - (20.0 - std::sqrt(391.0))) * (10.0 - (20.0 - std::sqrt(391.0))) - 16.0)},
      {"x cylinder", 3, -1, {}, 0, 0, 0.1, 0, 2, 3, 50, sphere_y3},
  };
  for (const sag_case& c : cases) {
    std::vector<double> terms = c.terms;
    asphere_record a{};
    surface_record s = blank_surface();
    s.surface_type = static_cast<std::int16_t>(c.surface_type);
    s.CV = c.cv;
    s.CC = c.cc;
    s.CVX = c.cvx;
    s.CCX = c.ccx;
    s.toric_axis = static_cast<byte_t>(c.toric_axis);
    if (c.kind >= 0) {
      a.asphere_kind = static_cast<byte_t>(c.kind);
      a.working_count = static_cast<std::int16_t>(terms.size());
      a.working = terms.data();
      s.asphere_record = &a;
    }
    const sag_normal out = evaluate(s, c.x, c.y);
    EXPECT_EQ(out.miss, 0) << c.name;
    EXPECT_NEAR(out.sag, c.sag, 1e-12) << c.name;
  }
}

TEST(SurfaceSag, SymmetriesOfSpecialShapes) {
  // Absolute-value polynomial: mirror symmetric about both axes.
  std::vector<double> terms = {0.0, 1e-3, 2e-3, 1e-4, 2e-4, 3e-4};
  asphere_record a{};
  a.asphere_kind = 13;
  a.working_count = 6;
  a.working = terms.data();
  surface_record s = blank_surface();
  s.surface_type = 5;
  s.asphere_record = &a;
  const sag_normal pp = evaluate(s, 3.0, 2.0);
  const sag_normal mm = evaluate(s, -3.0, -2.0);
  EXPECT_DOUBLE_EQ(pp.sag, mm.sag);
  EXPECT_DOUBLE_EQ(pp.normal[0], -mm.normal[0]);
  EXPECT_DOUBLE_EQ(pp.normal[1], -mm.normal[1]);

  // A cylinder curved in y: no dependence on x, no x component of the normal.
  surface_record cyl = blank_surface();
  cyl.surface_type = 3;
  cyl.toric_axis = 1;
  cyl.CV = 0.05;
  const sag_normal c1 = evaluate(cyl, 0.0, 4.0);
  const sag_normal c2 = evaluate(cyl, 7.0, 4.0);
  EXPECT_DOUBLE_EQ(c1.sag, c2.sag);
  EXPECT_EQ(c2.normal[0], 0.0);
  EXPECT_NEAR(c1.sag, 20.0 - std::sqrt(400.0 - 16.0), 1e-12);
}

TEST(SurfaceSag, FresnelReportsCarrierSagWithOpticalNormal) {
  surface_record s = blank_surface();
  s.surface_type = 1;
  s.CV = 0.1;
  s.FRN = 1;
  const sag_normal flat = evaluate(s, 3.0, 4.0);
  EXPECT_EQ(flat.sag, 0.0);
  EXPECT_NEAR(flat.normal[0], -0.3, 1e-12);
  EXPECT_NEAR(flat.normal[1], -0.4, 1e-12);

  s.FCV = 0.02;
  const sag_normal carried = evaluate(s, 3.0, 4.0);
  EXPECT_NEAR(carried.sag, 50.0 - std::sqrt(2500.0 - 25.0), 1e-12);
  EXPECT_NEAR(carried.normal[0], -0.3, 1e-12);
}

TEST(SurfaceSag, SplineProfile) {
  // Knots of the parabola z = 0.01 r^2 with its exact spline data: the cubic reproduces it.
  std::vector<double> x = {0, 2, 4, 6, 8};
  std::vector<double> y, m, sl;
  for (double r : x) {
    y.push_back(0.01 * r * r);
    m.push_back(0.02);
    sl.push_back(0.02 * r);
  }
  table_data_record t{};
  t.table_kind = 14;
  t.point_count = 5;
  t.abscissae = x.data();
  t.sags = y.data();
  t.curvatures = m.data();
  t.slopes = sl.data();
  surface_record s = blank_surface();
  s.surface_type = 9;
  s.table_data = &t;

  const sag_normal in = evaluate(s, 3.0, 4.0);
  EXPECT_EQ(in.miss, 0);
  EXPECT_NEAR(in.sag, 0.25, 1e-12);
  EXPECT_NEAR(in.normal[0], -0.06 / std::sqrt(1.01), 1e-12);  // slope 0.1 at r = 5

  const sag_normal beyond = evaluate(s, 9.0, 0.0);
  EXPECT_EQ(beyond.miss, 1);
  EXPECT_NEAR(beyond.sag, 0.64, 1e-12);  // evaluated at the last knot
  EXPECT_EQ(beyond.normal[2], 1.0);

  // Knots that do not increase: a miss with defined values, never garbage.
  x[3] = x[4];
  const sag_normal degenerate = evaluate(s, 8.0, 0.0);
  EXPECT_EQ(degenerate.miss, 1);
  EXPECT_EQ(degenerate.sag, 0.0);
  EXPECT_EQ(degenerate.normal[0], 0.0);
  EXPECT_EQ(degenerate.normal[2], 1.0);
  x[3] = 9.0;  // decreasing into the last knot
  const sag_normal backwards = evaluate(s, 10.0, 0.0);
  EXPECT_EQ(backwards.miss, 1);
  EXPECT_EQ(backwards.normal[2], 1.0);
  t.point_count = 1;
  EXPECT_EQ(evaluate(s, 1.0, 0.0).miss, 1);
}

}  // namespace
