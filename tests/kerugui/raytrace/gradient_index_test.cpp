#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

// Object plane 10 before surface 1; the medium after surface 1 reaches surface 2, 12 further
// on; the image plane is 30 behind surface 2.
class GradientIndex : public ::testing::Test {
 protected:
  GradientIndex() : lens(3) {
    lens[0].TH = 10.0;
    lens[1].TH = 12.0;
    lens[2].TH = 30.0;
    lens[1].vertex_z = 0.0;
    lens[2].vertex_z = 12.0;
    lens[3].vertex_z = 42.0;
    lens.set_glass(1, 1.6);
    rec.step = 0.05;
    for (int i = 0; i < 8; ++i) rec.coefficients[i] = coefficients[i].data();
  }
  ray_record traced(double y, double l, int mode = 1) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = static_cast<byte_t>(mode);
    ray.fby = y;
    ray.fyrf = l;
    ray.fxrf = 0.02;
    ray.start_m = std::sqrt(1.0 - l * l - 0.0004);
    start_ray_explicit(ray);
    while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
    return ray;
  }
  test_lens lens;
  grin_record rec{};
  std::vector<double> coefficients[8] = {std::vector<double>(8, 0.0), std::vector<double>(8, 0.0),
                                         std::vector<double>(8, 0.0), std::vector<double>(8, 0.0),
                                         std::vector<double>(8, 0.0), std::vector<double>(8, 0.0),
                                         std::vector<double>(8, 0.0), std::vector<double>(8, 0.0)};
};

TEST_F(GradientIndex, ZeroGradientReproducesTheHomogeneousTrace) {
  lens[1].CV = 0.03;
  lens[1].surface_type = 1;
  lens[2].CV = -0.02;
  lens[2].surface_type = 1;
  const double rays[][2] = {{0.0, 0.0}, {2.0, 0.05}, {-3.0, 0.12}};
  for (const auto& r : rays) {
    lens[1].grin_record = nullptr;
    const ray_record plain = traced(r[0], r[1]);
    ASSERT_EQ(plain.error, 0);
    rec.kind = 2;
    lens[1].grin_record = &rec;
    const ray_record grin = traced(r[0], r[1]);
    ASSERT_EQ(grin.error, 0);
    EXPECT_EQ(grin.surface, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(grin.pos[i], plain.pos[i], 1e-9) << i;
      EXPECT_NEAR(grin.dir[i], plain.dir[i], 1e-12) << i;
    }
    EXPECT_NEAR(grin.opl, plain.opl, 1e-9);
  }
}

TEST_F(GradientIndex, SelfocRodFollowsItsSineLaw) {
  // n^2 = n0^2 (1 - g^2 r^2): a meridional ray entering parallel at height y0 runs as
  // y0 cos(W z) with W = g / sqrt(1 - g^2 y0^2), and leaves into air with L = -n0 g y0 sin(W z).
  const double g = 0.1, n0 = 1.6, length = 12.0;
  rec.kind = 10;
  coefficients[0].assign(8, g);
  lens[1].grin_record = &rec;
  for (double y0 : {0.5, 2.0, -3.0}) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 1;
    ray.fby = y0;
    start_ray_explicit(ray);
    step_ray_surface(ray);
    step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0);
    const double w = g / std::sqrt(1.0 - g * g * y0 * y0);
    EXPECT_NEAR(ray.pos[1], y0 * std::cos(w * length), 1e-6) << y0;
    EXPECT_NEAR(ray.dir[1], -n0 * g * y0 * std::sin(w * length), 1e-6) << y0;
    EXPECT_EQ(ray.grin_state, -2);
  }
}

TEST_F(GradientIndex, MediaWithoutAFormulaAreRefused) {
  rec.kind = 7;
  lens[1].grin_record = &rec;
  const ray_record ray = traced(1.0, 0.0);
  EXPECT_EQ(ray.error, ray_missed);
  EXPECT_EQ(ray.surface, 1);
}

TEST_F(GradientIndex, DrawingRayRecordsItsPath) {
  rec.kind = 2;
  coefficients[0].assign(8, -0.001);
  rec.step = 0.01;
  lens[1].grin_record = &rec;
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 3;
  ray.fby = 1.0;
  start_ray_explicit(ray);
  step_ray_surface(ray);
  step_ray_surface(ray);
  ASSERT_EQ(ray.error, 0);
  // 12 / (0.01 n) steps: more than one block of rows.
  EXPECT_GT(grin_path_points.size(), 502u);
  EXPECT_EQ(ray.result[3], static_cast<double>(grin_path_points.size() - 1));
  EXPECT_EQ(ray.result[5], 1.0);
}

int printed_failures = 0;

TEST_F(GradientIndex, PathThatNeverArrivesFailsQuietly) {
  // n = 1.6 - 0.1 z: a ray with n sin = 0.5 turns back where n = 0.5, at z = 11, short of
  // surface 2 at 12, and runs off backwards.
  rec.kind = 1;
  rec.step = 0.05;
  coefficients[4].assign(8, -0.1);
  lens[1].grin_record = &rec;
  printed_failures = 0;
  ray_failure_printer = [](int, int) { ++printed_failures; };
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 1;
  ray.fyrf = 0.5;
  ray.start_m = std::sqrt(0.75);
  start_ray_explicit(ray);
  step_ray_surface(ray);
  ASSERT_EQ(ray.error, 0);
  step_ray_surface(ray);
  EXPECT_EQ(ray.error, ray_missed);
  EXPECT_EQ(printed_failures, 0);
}

}  // namespace
