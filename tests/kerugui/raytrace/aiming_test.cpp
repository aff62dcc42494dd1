#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "raytrace/ray_internal.h"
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
    chief_ray_entry_height = -std::tan(angle) * 13.1866598;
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

TEST_F(WideAngleAiming, RayThatCrossesItsReferenceRayIsMarked) {
  // A reference ray whose Jacobian puts larger pupil y above it: a ray aimed above it at a
  // smaller pupil y has folded over and is marked with error 1.
  ray_record q = request(0.0, 0.0, 0.0, 0.0);
  q.fyrf = 50.0;
  q.result[0] = q.result[3] = 1.0;
  ray_record ray = request(0.0, 0.0, 0.0, 0.8);
  aim_ray_at_reference_point(ray, 0.0, 0.0, &q);
  EXPECT_EQ(ray.error, 1);
  EXPECT_EQ(ray.fyrf, 0.8);
  // With the reference ray on the same side the aimed ray stands.
  q.fyrf = -50.0;
  ray = request(0.0, 0.0, 0.0, 0.8);
  aim_ray_at_reference_point(ray, 0.0, 0.0, &q);
  EXPECT_EQ(ray.error, 0);
  EXPECT_LT(std::fabs(ray.pos[1] - 1.6), 1e-8);
}

TEST_F(WideAngleAiming, TelecentricChiefRayIsTheAxisParallelRay) {
  lens[0].TH = 100.0;
  telecentric_mode = 1;
  chief_ray_busy = 1;
  ray_record ray = request(0.0, 0.5, 0.3, 0.3);
  ray.pos[1] = 123.0;
  aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
  EXPECT_EQ(ray.error, 0);
  EXPECT_EQ(ray.fxrf, 0.0);
  EXPECT_EQ(ray.fyrf, 0.0);
  EXPECT_EQ(ray.pos[1], 123.0);  // not traced
  chief_ray_busy = 0;
  telecentric_mode = 0;
}

TEST(AimingModel, ResetIsNeutral) {
  test_lens lens(2);
  aim_scale[0] = 3.0;
  aim_scale[2] = 0.5;
  aiming_model_valid = 0;
  aim_model_stale = 0;
  reset_ray_aiming();
  EXPECT_EQ(aim_scale[0], 1.0);
  EXPECT_EQ(aim_scale[1], 1.0);
  EXPECT_EQ(aim_scale[2], 0.0);
  EXPECT_EQ(aim_scale[3], 0.0);
  EXPECT_EQ(aiming_model_valid, 1);
  EXPECT_EQ(aim_model_stale, 1);
}

TEST(SetupTrace, AimingModelFromTheReferenceSurface) {
  // The marginal ray of the axial object point 100 before surface 1, slope 5/100: height 5
  // (the entrance beam radius) at the plane surface 1, which becomes its aperture;
  // f = (5 - 5 * 0.05) / 5.
  test_lens lens(3);
  lens[0].TH = 100.0;
  lens[1].TH = 10.0;
  entrance_beam_radius = 5.0;
  reference_surface = 1;
  setup_trace();
  EXPECT_NEAR(lens[1].AP, 5.0, 1e-12);
  EXPECT_NEAR(aim_scale[0], 0.95, 1e-12);
  EXPECT_NEAR(aim_scale[1], 0.95, 1e-12);
  EXPECT_EQ(aim_scale[2], 0.0);
  EXPECT_EQ(aiming_model_valid, 1);
  EXPECT_EQ(aim_model_stale, 1);

  // A fixed aperture is kept and enters the factor.
  lens[1].aperture_kind = 1;
  lens[1].AP = 4.0;
  setup_trace();
  EXPECT_EQ(lens[1].AP, 4.0);
  EXPECT_NEAR(aim_scale[0], (5.0 - 4.0 * 0.05) / 5.0, 1e-12);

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

TEST_F(WideAngleAiming, WideAngleRetryAimsWhatTheSearchCannot) {
  // Without a usable first guess the Newton search starts from a ray that misses the lens;
  // the lens is plain, so the wide-angle start aims the ray from the reference surface.
  chief_ray_entry_height = 40.0;
  ray_record ray = request(0.0, 1.0, 0.0, 0.5);
  aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
  ASSERT_EQ(ray.error, 0);
  EXPECT_EQ(wide_angle_mode, 0);
  EXPECT_EQ(image_surface, 6);
  // The retry leaves a started ray; traced to the stop it meets the requested point.
  EXPECT_EQ(ray.surface, 0);
  while (ray.error == 0 && ray.surface < 3) step_ray_surface(ray);
  ASSERT_EQ(ray.error, 0);
  EXPECT_NEAR(ray.pos[1], 1.0, 2e-5);

  // The chief ray of that field takes the same way.
  ref_ray_settings[1] = 1.0;
  EXPECT_EQ(trace_chief_ray(), 0);
  EXPECT_EQ(wide_angle_mode, 0);
  EXPECT_EQ(chief_ray.surface, 6);
}

TEST_F(WideAngleAiming, InWideAngleModeTheStartAims) {
  // No Newton search: the ray is traced once at its requested point.
  wide_angle_mode = 1;
  aiming_model_valid = 1;
  ray_record ray = request(0.0, 0.8, 0.2, -0.6);
  aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
  ASSERT_EQ(ray.error, 0);
  EXPECT_EQ(ray.surface, 6);
  // Its Jacobian comes from neighbours aimed alike: one unit of pupil is one aperture radius
  // at the stop, seen at the image.
  EXPECT_NE(ray.result[3], 0.0);
}

TEST(RealPupilLimits, VignettingApertureNarrowsThePupil) {
  // Stop (reference surface, radius 2) at surface 1 and a clear aperture of radius 1.5 ten
  // further on. On axis the limits are +-0.75 of the pupil; at 10 degrees the beam is
  // shifted by 10 tan(10 deg) at the aperture, which cuts the pupil at
  // (1.5 - 10 tan(10 deg)) / 2 in y.
  test_lens lens(3);
  lens[1].AP = 2.0;
  lens[1].TH = 10.0;
  lens[2].AP = 1.5;
  lens[2].ap_check = 1;
  lens[2].TH = 20.0;
  reference_surface = 1;
  entrance_beam_radius = 2.0;
  ray_aim_mode = 2;
  differentials_allowed = 1;
  const double angle = 10.0 * std::numbers::pi / 180.0;
  field_angle = angle;
  object_height = -std::tan(angle) * lens[0].TH;

  ref_ray_settings[1] = 0.0;
  ASSERT_EQ(trace_chief_ray(), 0);
  const pupil_bounds& b = chief_ray.pupil_bounds_table[0];
  EXPECT_NEAR(b.x_low, -0.75, 1e-8);
  EXPECT_NEAR(b.x_high, 0.75, 1e-8);
  EXPECT_NEAR(b.y_low, -0.75, 1e-8);
  EXPECT_NEAR(b.y_high, 0.75, 1e-8);
  EXPECT_NEAR(b.area_ratio, 0.5625, 1e-8);

  ref_ray_settings[1] = 1.0;
  ASSERT_EQ(trace_chief_ray(), 0);
  const double cut = (1.5 - 10.0 * std::tan(angle)) / 2.0;
  const pupil_bounds& f = chief_ray.pupil_bounds_table[0];
  EXPECT_NEAR(f.x_high, 0.75, 1e-6);
  EXPECT_NEAR(f.y_low, -1.0, 1e-8);
  EXPECT_NEAR(f.y_high, cut, 1e-8);
  EXPECT_NEAR(f.area_ratio, (f.x_high - f.x_low) * (cut + 1.0) / 4.0, 1e-12);
  EXPECT_EQ(ray_aim_mode, 2);
  EXPECT_EQ(reference_surface, 1);
  EXPECT_EQ(image_surface, 3);

  // A ray at the top of the pupil now grazes the vignetting rim.
  ray_record top;
  std::memset(&top, 0, sizeof top);
  top.mode = 1;
  top.fby = 1.0;
  top.fyrf = 1.0;
  trace_ray(top);
  ASSERT_EQ(top.error, 0);
  ray_record at2 = top;
  std::memset(&at2, 0, sizeof at2);
  at2.mode = 8;
  at2.fby = 1.0;
  at2.fyrf = 1.0;
  start_ray(at2, nullptr);
  step_ray_surface(at2);
  step_ray_surface(at2);
  EXPECT_NEAR(at2.pos[1], 1.5, 1e-7);
}

TEST(PupilCone, PositionInvertsTheLargeApertureStart) {
  // A large aperture seen from a near object: rays start in the pupil cone, and their
  // position in it gives back their pupil coordinates.
  test_lens lens(2);
  lens[0].TH = 10.0;
  lens[1].TH = 5.0;
  entrance_beam_radius = 5.0;
  object_height = 2.0;
  chief_ray_entry_height = 1.0;
  const double cases[][4] = {{0, 0, 0.5, -0.3}, {0.4, 1.0, -0.9, 0.7}, {-1.0, 0.2, 0.0, 1.0}};
  for (const auto& c : cases) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 1;
    ray.fbx = c[0];
    ray.fby = c[1];
    ray.fxrf = c[2];
    ray.fyrf = c[3];
    start_ray(ray, nullptr);
    ASSERT_EQ(ray.error, 0);
    double px = 9.0, py = 9.0;
    ray_detail::pupil_cone_position(ray, 2.0 * c[0], 2.0 * c[1], 10.0, px, py);
    EXPECT_NEAR(px, c[2], 1e-12);
    EXPECT_NEAR(py, c[3], 1e-12);
  }
}

}  // namespace
