#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

ray_record fresh(int mode, double fbx, double fby, double fxrf, double fyrf) {
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = static_cast<byte_t>(mode);
  ray.fbx = fbx;
  ray.fby = fby;
  ray.fxrf = fxrf;
  ray.fyrf = fyrf;
  ray.pupil_req[0] = fxrf;
  ray.pupil_req[1] = fyrf;
  return ray;
}

// A biconvex singlet with a finite object; surface 3 is the image plane short of focus.
class DifferentialRays : public ::testing::Test {
 protected:
  DifferentialRays() : lens(3) {
    object_height = 4.0;
    lens[0].TH = 60.0;
    entrance_beam_radius = 5.0;
    chief_ray_entry_height = -1.0;
    ray_aim_mode = 0;
    lens[1].CV = 0.025;
    lens[1].surface_type = 1;
    lens[2].CV = -0.018;
    lens[2].surface_type = 1;
    lens[1].TH = 8.0;
    lens[2].TH = 60.0;
    lens.set_glass(1, 1.62);
  }
  test_lens lens;
};

// Where a neighbouring real ray (pupil y + h) crosses the ray in the y-z plane, as a
// z distance from the ray's image point: the focus of the y neighbourhood.
double crossing_by_real_rays(double fby, double fyrf, double h) {
  ray_record a = fresh(1, 0.0, fby, 0.0, fyrf);
  ray_record b = fresh(1, 0.0, fby, 0.0, fyrf + h);
  trace_ray(a);
  trace_ray(b);
  const double sa = a.dir[1] / a.dir[2], sb = b.dir[1] / b.dir[2];
  return (b.pos[1] - a.pos[1] - sb * (b.pos[2] - a.pos[2])) / (sa - sb);
}

TEST_F(DifferentialRays, FociAgreeWithRealNeighbours) {
  const double cases[][2] = {{0.0, 0.0}, {0.0, 0.6}, {0.5, -0.4}, {-1.0, 0.8}};
  for (const auto& c : cases) {
    // Central difference of real rays, step small enough for 1e-6 relative accuracy.
    const double expected = 0.5 * (crossing_by_real_rays(c[0], c[1], 1e-4) + crossing_by_real_rays(c[0], c[1], -1e-4));
    for (int carried = 0; carried < 2; ++carried) {
      differentials_allowed = static_cast<byte_t>(carried);
      ray_record ray = fresh(0, 0.0, c[0], 0.0, c[1]);
      trace_ray(ray);
      ASSERT_EQ(ray.error, 0);
      EXPECT_NEAR(ray.result[5], expected, 1e-4 * (1.0 + std::fabs(expected))) << c[0] << " " << c[1] << " " << carried;
    }
  }
}

TEST_F(DifferentialRays, CarriedAndFiniteDifferencesAgree) {
  const double cases[][4] = {{0.0, 0.0, 0.0, 0.0}, {0.3, -0.2, 0.5, 0.4}, {-0.7, 0.6, -0.3, -0.8}};
  for (const auto& c : cases) {
    for (int mode : {0, 6}) {
      differentials_allowed = 1;
      ray_record carried = fresh(mode, c[0], c[1], c[2], c[3]);
      trace_ray(carried);
      ASSERT_EQ(carried.error, 0);
      double carried_data[24];
      std::memcpy(carried_data, differential_ray_data, sizeof carried_data);
      differentials_allowed = 0;
      ray_record measured = fresh(mode, c[0], c[1], c[2], c[3]);
      trace_ray(measured);
      ASSERT_EQ(measured.error, 0);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(carried.pos[i], measured.pos[i], 1e-12);
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(carried.result[i], measured.result[i], 1e-4 * (1.0 + std::fabs(measured.result[i])))
            << mode << " " << i;
      if (mode == 6) {
        for (int i = 0; i < 24; ++i)
          EXPECT_NEAR(carried_data[i], differential_ray_data[i], 2e-4 * (1.0 + std::fabs(differential_ray_data[i])))
              << i;
      }
    }
  }
}

TEST(DifferentialFocus, SingleSurfaceParaxialFocus) {
  // A sphere of radius 50 into n = 1.5 focuses a distant axial beam n R / (n - 1) = 150
  // behind its vertex; the image plane at 100 lies 50 short of it.
  test_lens lens(2);
  lens[1].CV = 0.02;
  lens[1].surface_type = 1;
  lens[1].TH = 100.0;
  lens.set_glass(1, 1.5);
  entrance_beam_radius = 1.0;
  for (int carried = 0; carried < 2; ++carried) {
    differentials_allowed = static_cast<byte_t>(carried);
    ray_record ray = fresh(0, 0.0, 0.0, 0.0, 0.0);
    trace_ray(ray);
    ASSERT_EQ(ray.error, 0);
    EXPECT_NEAR(ray.result[4], 50.0, 1e-4);
    EXPECT_NEAR(ray.result[5], 50.0, 1e-4);
    // d(image y)/d(pupil y): the marginal height EBR shrinks by 1 - 100/150.
    EXPECT_NEAR(ray.result[3], 1.0 / 3.0, 1e-6);
  }
}

class ChiefRelation : public ::testing::Test {
 protected:
  ChiefRelation() : lens(1) {
    std::memset(&chief_ray, 0, sizeof chief_ray);
    chief_ray.dir[2] = 1.0;
    chief_ray.opl = 7.0;
  }
  test_lens lens;
};

TEST_F(ChiefRelation, PlaneWaveHasNoPathDifference) {
  // Rays of one plane wave tilted by theta: path W + y sin(theta) to the image plane.
  const double theta = 0.1;
  chief_ray.dir[1] = std::sin(theta);
  chief_ray.dir[2] = std::cos(theta);
  ref_sphere_mode = 0;
  for (double y : {-3.0, 0.0, 2.5}) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 2;
    ray.pos[1] = y;
    ray.dir[1] = std::sin(theta);
    ray.dir[2] = std::cos(theta);
    ray.opl = 7.0 + y * std::sin(theta);
    relate_ray_to_chief_ray_copy(ray, 1);
    EXPECT_NEAR(ray.opd, 0.0, 1e-14);
    EXPECT_NEAR(ray.result[1], y, 1e-15);
    EXPECT_NEAR(ray.result[4], 0.0, 1e-15);
  }
}

TEST_F(ChiefRelation, ReferenceSphereThroughTheImagePoint) {
  // Every ray through the chief image point meets the reference sphere there: no
  // correction, whatever its direction; the OPD is the difference of the paths.
  ref_sphere_mode = 1;
  ref_sphere_missed = 0;
  chief_ray.ref_sphere_radius = 40.0;
  for (double angle : {0.05, -0.1, 0.2}) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 2;
    ray.dir[1] = -std::sin(angle);
    ray.dir[2] = std::cos(angle);
    ray.opl = 6.5;
    relate_ray_to_chief_ray_copy(ray, 1);
    EXPECT_NEAR(ray.opd, 0.5, 1e-14) << angle;
  }
  EXPECT_EQ(ref_sphere_missed, 0);
  // Beyond the sphere's reach the flag is set.
  chief_ray.ref_sphere_radius = 0.5;
  ray_record far;
  std::memset(&far, 0, sizeof far);
  far.mode = 2;
  far.pos[1] = 3.0;
  far.dir[2] = 1.0;
  relate_ray_to_chief_ray_copy(far, 1);
  EXPECT_EQ(ref_sphere_missed, 1);
  ref_sphere_mode = 0;
}

TEST(SmallRayRoutines, AnglesAndSlopes) {
  constexpr double pi = std::numbers::pi;
  double x, y, z;
  angles_to_direction(0.0, 0.0, x, y, z);
  EXPECT_EQ(z, 1.0);
  angles_to_direction(0.0, pi / 2.0, x, y, z);
  EXPECT_NEAR(x, 0.0, 1e-15);
  EXPECT_NEAR(y, 1.0, 1e-15);
  EXPECT_NEAR(z, 0.0, 1e-15);
  // Proportional to (tan a, tan b, 1) for small angles.
  angles_to_direction(0.2, -0.1, x, y, z);
  EXPECT_NEAR(x / z, std::tan(0.2), 1e-14);
  EXPECT_NEAR(y / z, std::tan(-0.1), 1e-14);
  EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-15);
  // Past a right angle the ray runs backwards, keeping the sense of both angles.
  angles_to_direction(2.5, 0.1, x, y, z);
  EXPECT_LT(z, 0.0);
  EXPECT_GT(x, 0.0);
  EXPECT_GT(y, 0.0);
  EXPECT_EQ(slope_angle(0.0, -1.0), 0.0);
  EXPECT_NEAR(slope_angle(1.0, -1.0), 3.0 * pi / 4.0, 1e-15);
  EXPECT_NEAR(slope_angle(-2.0, 1.0), std::atan2(-2.0, 1.0), 1e-15);
}

TEST(ReferenceSphere, RadiusIsTheExitPupilDistance) {
  // Stop at surface 1, 10 before a sphere of radius 50 into n = 1.5: the exit pupil lies
  // where 1.5 / s' = 0.5 / 50 - 1 / 10, 16.667 before the sphere; the image plane 80 behind
  // it is 96.667 from the exit pupil, the radius of the reference sphere of an axial chief
  // ray.
  test_lens lens(3);
  const double angle = 5.0 * std::numbers::pi / 180.0;
  field_angle = angle;
  object_height = -std::tan(angle) * lens[0].TH;
  lens[1].AP = 2.0;
  lens[1].TH = 10.0;
  lens[2].CV = 0.02;
  lens[2].surface_type = 1;
  lens[2].TH = 80.0;
  lens.set_glass(2, 1.5);
  entrance_beam_radius = 2.0;
  reference_surface = 1;
  const double expected = 80.0 + 1.5 / (0.1 - 0.01);
  for (byte_t mode : {byte_t{1}, byte_t{2}}) {
    ref_sphere_mode = mode;
    for (int carried = 0; carried < 2; ++carried) {
      differentials_allowed = static_cast<byte_t>(carried);
      ASSERT_EQ(trace_chief_ray(), 0);
      if (mode == 1) {
        EXPECT_NEAR(chief_ray.ref_sphere_radius, expected, 1e-6) << carried;
      } else {
        EXPECT_EQ(chief_ray.ref_sphere_radius, chief_ray.segment);
      }
    }
  }
  ref_sphere_mode = 0;
  ASSERT_EQ(trace_chief_ray(), 0);
  EXPECT_EQ(chief_ray.ref_sphere_radius, 9.9e7);
}

}  // namespace
