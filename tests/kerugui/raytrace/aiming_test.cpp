#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

// A retrofocus-like wide-angle lens for a distant object at 50 degrees: a negative meniscus,
// the stop (the reference surface, radius 2) 15 behind it, and a positive singlet. The first
// guess aims at the paraxial entrance pupil, 13.19 behind surface 1.
class WideAngleAiming : public ::testing::Test {
 protected:
  WideAngleAiming() : lens(6) {
    const double angle = 50.0 * std::numbers::pi / 180.0;
    field_angle = angle;
    object_height = -std::tan(angle) * lens[0].TH;
    entrance_beam_radius = 1.0;
    field_height_s1 = -std::tan(angle) * 13.1866598;
    lens[1].CV = 0.01;
    lens[1].surface_type = 1;
    lens[1].TH = 3.0;
    lens.set_glass(1, 1.6);
    lens[2].CV = 0.05;
    lens[2].surface_type = 1;
    lens[2].TH = 15.0;
    lens[3].AP = 2.0;
    lens[3].TH = 4.0;
    lens[4].CV = 0.05;
    lens[4].surface_type = 1;
    lens[4].TH = 5.0;
    lens.set_glass(4, 1.7);
    lens[5].CV = -0.05;
    lens[5].surface_type = 1;
    lens[5].TH = 30.0;
    reference_surface = 3;
    differentials_allowed = 1;
  }
  ray_record request(double fbx, double fby, double px, double py) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.fbx = fbx;
    ray.fby = fby;
    ray.fxrf = px;
    ray.fyrf = py;
    return ray;
  }
  test_lens lens;
};

TEST_F(WideAngleAiming, ConvergesOnTheReferenceSurface) {
  const double cases[][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0.8, 0, 1}, {0.5, 0.5, -0.7, 0.3}, {0, -1, 0.4, -0.9}};
  for (int carried = 0; carried < 2; ++carried) {
    differentials_allowed = static_cast<byte_t>(carried);
    for (const auto& c : cases) {
      ray_record ray = request(c[0], c[1], c[2], c[3]);
      aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
      ASSERT_EQ(ray.error, 0) << c[0] << " " << c[1];
      // The ray stays where it was aimed: on the reference surface at the requested point.
      EXPECT_EQ(ray.surface, 3);
      EXPECT_LT(std::fabs(ray.pos[0] - 2.0 * c[2]), 1e-8);
      EXPECT_LT(std::fabs(ray.pos[1] - 2.0 * c[3]), 1e-8);
      EXPECT_EQ(ray.mode, 7);
      EXPECT_EQ(ray.pupil_req[0], c[2]);
      // The search leaves the lens as it found it.
      EXPECT_EQ(image_surface, 6);
      EXPECT_EQ(lens[3].TH, 4.0);
    }
  }
}

TEST_F(WideAngleAiming, AStartFarFromTheSolutionRetriesFromTheCentre) {
  ray_record ray = request(0.0, 1.0, 0.3, 0.5);
  aim_ray_at_reference_point(ray, 0.0, 400.0, nullptr);
  ASSERT_EQ(ray.error, 0);
  EXPECT_LT(std::fabs(ray.pos[1] - 1.0), 1e-8);
}

TEST_F(WideAngleAiming, UnreachablePointFallsBack) {
  // A point far outside what any ray can reach: the search fails, the wide-angle retry
  // cannot aim either, and the ray is left cleared at the requested coordinates.
  lens[2].CV = 0.3;
  ray_record ray = request(0.0, 1.0, 0.0, 40.0);
  ray.result[4] = ray.result[5] = 7.0;
  aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
  EXPECT_NE(ray.error, 0);
  EXPECT_EQ(ray.fyrf, 40.0);
  EXPECT_EQ(ray.pos[0], 0.0);
  EXPECT_EQ(ray.pos[1], 0.0);
  EXPECT_EQ(ray.result[4], 0.0);
  EXPECT_EQ(wide_angle_mode, 0);
  EXPECT_EQ(image_surface, 6);
  EXPECT_EQ(lens[3].TH, 4.0);
}

TEST(AimingModel, ResetIsNeutral) {
  test_lens lens(2);
  aim_scale[0] = 3.0;
  aim_scale[2] = 0.5;
  ray_aiming_valid = 0;
  aim_model_stale = 0;
  reset_ray_aiming();
  EXPECT_EQ(aim_scale[0], 1.0);
  EXPECT_EQ(aim_scale[1], 1.0);
  EXPECT_EQ(aim_scale[2], 0.0);
  EXPECT_EQ(aim_scale[3], 0.0);
  EXPECT_EQ(ray_aiming_valid, 1);
  EXPECT_EQ(aim_model_stale, 1);
}

TEST(SetupTrace, AimingModelFromTheReferenceSurface) {
  // From (0, 5) on the object plane 100 before surface 1 with slope 5/100: height 10 at the
  // plane surface 1, which becomes its aperture; f = (10 - 10 * 0.05) / 10.
  test_lens lens(3);
  lens[0].TH = 100.0;
  lens[1].TH = 10.0;
  entrance_beam_radius = 5.0;
  reference_surface = 1;
  setup_trace();
  EXPECT_NEAR(lens[1].AP, 10.0, 1e-12);
  EXPECT_NEAR(aim_scale[0], 0.95, 1e-12);
  EXPECT_NEAR(aim_scale[1], 0.95, 1e-12);
  EXPECT_EQ(aim_scale[2], 0.0);
  EXPECT_EQ(ray_aiming_valid, 1);
  EXPECT_EQ(aim_model_stale, 1);

  // A fixed aperture is kept and enters the factor.
  lens[1].aperture_kind = 1;
  lens[1].AP = 4.0;
  setup_trace();
  EXPECT_EQ(lens[1].AP, 4.0);
  EXPECT_NEAR(aim_scale[0], (10.0 - 4.0 * 0.05) / 10.0, 1e-12);

  // A ray on the axis gives no factor, and a ray that fails leaves the identity model.
  entrance_beam_radius = 0.0;
  setup_trace();
  EXPECT_EQ(aim_scale[0], 1.0);
  entrance_beam_radius = 5.0;
  lens[1].CV = 0.5;
  lens[1].surface_type = 1;
  setup_trace();
  EXPECT_EQ(aim_scale[0], 1.0);
  EXPECT_EQ(aim_scale[3], 0.0);
}

TEST_F(WideAngleAiming, ChiefRayAndRaysRelatedToIt) {
  ref_sphere_mode = 1;
  for (int carried = 0; carried < 2; ++carried) {
    differentials_allowed = static_cast<byte_t>(carried);
    ref_ray_settings[1] = 0.7;
    ref_ray_settings[4] = 0.0;
    ASSERT_EQ(trace_chief_ray(), 0);
    EXPECT_EQ(chief_ray.surface, 6);
    EXPECT_EQ(chief_ray.mode, 0);
    EXPECT_EQ(chief_ray_busy, 0);
    EXPECT_GT(std::fabs(chief_ray.ref_sphere_radius), 1.0);
    // The chief ray crosses the centre of the stop.
    ray_record at_stop = request(0.0, 0.7, chief_ray.fxrf, chief_ray.fyrf);
    at_stop.mode = 0;
    start_ray(at_stop, nullptr);
    while (at_stop.error == 0 && at_stop.surface < 3) step_ray_surface(at_stop);
    EXPECT_LT(std::fabs(at_stop.pos[1]), 1e-8);
    // A related ray at the chief ray's pupil point is the chief ray: no differences.
    for (int mode : {2, 4, 5}) {
      ray_record ray = request(0.0, 0.7, 0.0, 0.0);
      ray.mode = static_cast<byte_t>(mode);
      trace_ray(ray);
      ASSERT_EQ(ray.error, 0) << mode;
      for (int i = 0; i < 5; ++i) EXPECT_NEAR(ray.result[i], 0.0, 1e-9) << mode << " " << i;
      EXPECT_NEAR(ray.opd, 0.0, 1e-9);
    }
    // Rays across the pupil have path differences, not failures.
    ray_record edge = request(0.0, 0.7, 0.0, 0.5);
    edge.mode = 2;
    trace_ray(edge);
    EXPECT_EQ(edge.error, 0);
  }
  ref_sphere_mode = 0;
}

TEST_F(WideAngleAiming, ChiefRayThatCannotBeAimed) {
  lens[3].AP = 200.0;
  ref_ray_settings[1] = 1.0;
  ref_ray_settings[4] = 1.0;
  EXPECT_EQ(trace_chief_ray(), ray_aim_failed);
  EXPECT_EQ(chief_ray.pos[0], 0.0);
  EXPECT_EQ(chief_ray.pos[1], 0.0);
  EXPECT_EQ(chief_ray.fyrf, 1.0);
  EXPECT_EQ(chief_ray.ref_sphere_radius, 1e8);
  EXPECT_EQ(chief_ray_busy, 0);
  EXPECT_EQ(wide_angle_mode, 0);
  EXPECT_EQ(image_surface, 6);
}

}  // namespace
