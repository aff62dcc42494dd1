#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "raytrace/ray_internal.h"
#include "test_lens.h"

namespace {

// Conic sag c r^2 / (1 + sqrt(1 - (1 + k) c^2 r^2)) in closed form.
double conic_sag(double c, double k, double r2) { return c * r2 / (1.0 + std::sqrt(1.0 - (1.0 + k) * c * c * r2)); }

// Root of z0 + t M - sag(x0 + t K, y0 + t L) by plain bisection on [lo, hi], independent of
// the trace's own iteration.
double bisect(const std::function<double(double)>& f, double lo, double hi) {
  double flo = f(lo);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double fm = f(mid);
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

ray_record explicit_ray(double x, double y, double k, double l) {
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 1;
  ray.fbx = x;
  ray.fby = y;
  ray.fxrf = k;
  ray.fyrf = l;
  ray.start_m = std::sqrt(1.0 - k * k - l * l);
  start_ray_explicit(ray);
  return ray;
}

struct aspheric_case {
  const char* name;
  double x, y, k, l;
};

constexpr aspheric_case rays[] = {
    {"axial", 0.0, 0.0, 0.0, 0.0},
    {"marginal", 0.0, 9.0, 0.0, 0.0},
    {"skew", 6.0, -5.0, -0.05, 0.08},
    {"steep", -3.0, 7.5, 0.12, -0.2},
};

class IterativeIntersection : public ::testing::Test {
 protected:
  IterativeIntersection() : lens(2) {
    lens[0].TH = 20.0;
    lens[1].TH = 10.0;
    lens.set_glass(1, 1.5);
    lens[1].AP = 12.0;
  }
  // Traces each ray to surface 1 and compares its point with the root of the sag equation.
  void check(const std::function<double(double, double)>& sag) {
    for (const aspheric_case& c : rays) {
      ray_record ray = explicit_ray(c.x, c.y, c.k, c.l);
      ASSERT_EQ(ray.error, 0) << c.name;
      const double p0[3] = {ray.pos[0], ray.pos[1], ray.pos[2]};
      const double d[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
      step_ray_surface(ray);
      ASSERT_EQ(ray.error, 0) << c.name;
      const auto f = [&](double t) { return p0[2] + t * d[2] - sag(p0[0] + t * d[0], p0[1] + t * d[1]); };
      const double t = bisect(f, 0.0, 40.0);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(ray.pos[i], p0[i] + t * d[i], 1e-10) << c.name << " " << i;
      EXPECT_NEAR(ray.pos[2], sag(ray.pos[0], ray.pos[1]), 1e-10) << c.name;
      // The normal leaves with the ray: unit length after the interaction's scaling.
      const double n2 = ray.normal[0] * ray.normal[0] + ray.normal[1] * ray.normal[1] + ray.normal[2] * ray.normal[2];
      EXPECT_NEAR(n2, ray.normal_len2, 1e-12) << c.name;
    }
  }
  test_lens lens;
};

TEST_F(IterativeIntersection, EvenAsphereAgreesWithRootOfSag) {
  std::vector<double> terms = {0.0, 0.0, 2e-4, -3e-6, 1e-8};
  asphere_record a{};
  a.asphere_kind = asphere_standard;
  a.working_count = static_cast<std::int16_t>(terms.size());
  a.working = terms.data();
  lens[1].surface_type = 5;
  lens[1].CV = 0.04;
  lens[1].CC = -0.6;
  lens[1].asphere_record = &a;
  check([&](double x, double y) {
    const double h = x * x + y * y;
    return conic_sag(0.04, -0.6, h) + terms[2] * h * h + terms[3] * h * h * h + terms[4] * h * h * h * h;
  });
}

TEST_F(IterativeIntersection, BiconicWithEqualSectionsIsTheConic) {
  // No closed form is tried for this kind: the search starts from the vertex plane.
  asphere_record a{};
  a.asphere_kind = asphere_biconic;
  lens[1].surface_type = 8;
  lens[1].CV = lens[1].CVX = -0.03;
  lens[1].CC = lens[1].CCX = 0.8;
  lens[1].asphere_record = &a;
  check([](double x, double y) { return conic_sag(-0.03, 0.8, x * x + y * y); });
}

TEST_F(IterativeIntersection, FallsBackOnTheBracketOutsideTheAperture) {
  // A steep even asphere whose first Newton point lies past the clear rim: the search must
  // come back with a point on the surface or fail, never a point off it.
  std::vector<double> terms = {0.0, 0.0, 5e-3};
  asphere_record a{};
  a.asphere_kind = asphere_standard;
  a.working_count = 3;
  a.working = terms.data();
  lens[1].surface_type = 5;
  lens[1].CV = 0.0;
  lens[1].asphere_record = &a;
  lens[1].AP = 6.0;
  lens[1].ap_check = 1;
  ray_record ray = explicit_ray(0.0, 4.0, 0.0, 0.05);
  step_ray_surface(ray);
  if (ray.error == 0) {
    const double h = ray.pos[0] * ray.pos[0] + ray.pos[1] * ray.pos[1];
    EXPECT_NEAR(ray.pos[2], terms[2] * h * h, 1e-9);
  }
}

TEST(IntersectionSearch, BracketAndSafeguardedNewton) {
  test_lens lens(2);
  std::vector<double> terms = {0.0, 0.0, 0.0625};
  asphere_record a{};
  a.asphere_kind = asphere_standard;
  a.working_count = 3;
  a.working = terms.data();
  surface_record& s = lens[1];
  s.surface_type = 5;
  s.asphere_record = &a;
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.pos[0] = 2.0;
  ray.pos[2] = -5.0;
  ray.dir[2] = 1.0;
  double t1 = 1.0, t2 = 1.0;
  EXPECT_EQ(ray_detail::bracket_intersection(s, ray, t1, t2), 0);
  t1 = 1.0;
  t2 = 2.0;
  ASSERT_EQ(ray_detail::bracket_intersection(s, ray, t1, t2), 1);
  ASSERT_EQ(ray_detail::refine_intersection(s, ray, t1, t2), 0);
  // z = -5 + t meets the sag 0.0625 * 16 = 1 at x = 2, within the search tolerance.
  EXPECT_NEAR(ray.segment, 6.0, 1e-9);
  EXPECT_EQ(ray.normal_len2, 1.0);
  // An end exactly on the surface is the answer.
  EXPECT_EQ(ray_detail::refine_intersection(s, ray, 6.0, 7.5), 0);
  EXPECT_EQ(ray.segment, 6.0);
  // Ends of one sign do not bracket.
  EXPECT_EQ(ray_detail::refine_intersection(s, ray, 6.5, 7.0), ray_missed);
}

TEST(IntersectionSearch, ReverseRayOutsideTheClearRadius) {
  test_lens lens(2);
  std::vector<double> terms = {0.0, 0.0, 1e-4};
  asphere_record a{};
  a.asphere_kind = asphere_standard;
  a.working_count = 3;
  a.working = terms.data();
  surface_record& s = lens[1];
  s.surface_type = 5;
  s.AP = 5.0;
  s.asphere_record = &a;
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.reverse = 1;
  ray.pos[1] = 6.0;
  ray.dir[2] = 1.0;
  ray_detail::iterate_intersection(s, ray, 0.0, 0.0);
  EXPECT_EQ(ray.error, -ray_missed);
  ray.pos[1] = 4.0;
  ray.pos[2] = 0.0;
  ray.segment = 0.0;
  ray_detail::iterate_intersection(s, ray, 0.0, 0.0);
  EXPECT_EQ(ray.error, 0);
  EXPECT_NEAR(ray.pos[2], 1e-4 * 256.0, 1e-12);
}

}  // namespace

// A y-profile toroid whose x section is a circle of radius 10 about (0, 0, 10): a steep ray
// in the x-z plane crosses that circle twice on the near side. ASI picks the second point;
// a reflected ray (odd number of reflections) swaps the choice again.
TEST_F(IterativeIntersection, ToroidAlternateIntersection) {
  lens[1].surface_type = 6;
  lens[1].toric_axis = 1;
  lens[1].CV = 0.02;
  lens[1].CVX = 0.1;
  const double k = 0.96, m = 0.28;
  // The ray passes (-6, 0, 0) of surface 1's frame; from there it meets the circle at the
  // roots of (-6 + k t)^2 + (m t - 10)^2 = 100, that is t^2 - 17.12 t + 36 = 0.
  const double root = std::sqrt(17.12 * 17.12 - 4.0 * 36.0);
  const double t_near = 0.5 * (17.12 - root), t_far = 0.5 * (17.12 + root);
  struct choice {
    int asi, reversed;
    double t;
  };
  for (const choice& c : {choice{0, 0, t_near}, choice{1, 0, t_far}, choice{1, 1, t_near}, choice{0, 1, t_far}}) {
    lens[1].ASI = static_cast<byte_t>(c.asi);
    ray_record ray = explicit_ray(-6.0 - 20.0 * k / m, 0.0, k, 0.0);
    ASSERT_EQ(ray.error, 0);
    ray.reversed = static_cast<byte_t>(c.reversed);
    step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0) << "ASI " << c.asi << " reversed " << c.reversed;
    EXPECT_NEAR(ray.pos[0], -6.0 + k * c.t, 1e-9) << "ASI " << c.asi << " reversed " << c.reversed;
    EXPECT_NEAR(ray.pos[2], m * c.t, 1e-9) << "ASI " << c.asi << " reversed " << c.reversed;
  }
}
