#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "raytrace/ray_trace.h"
#include "raytrace/surface_geometry.h"
#include "test_lens.h"

namespace {

ray_record backward_request(double fbx, double fby, double px, double py, int mode) {
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.fbx = fbx;
  ray.fby = fby;
  ray.fxrf = px;
  ray.fyrf = py;
  ray.mode = static_cast<byte_t>(mode);
  return ray;
}

// A wide-angle lens (negative meniscus, stop at surface 3 as reference surface, positive
// singlet) for backward traces and reference-surface aiming.
class BackwardTrace : public ::testing::Test {
 protected:
  BackwardTrace() : lens(6) {
    const double angle = 50.0 * std::numbers::pi / 180.0;
    field_angle = angle;
    object_height = -std::tan(angle) * lens[0].TH;
    entrance_beam_radius = 1.0;
    chief_ray_entry_height = -std::tan(angle) * 13.1866598;
    const double cv[] = {0.0, 0.01, 0.05, 0.0, 0.05, -0.05};
    const double th[] = {0.0, 3.0, 15.0, 4.0, 5.0, 30.0};
    double z = 0.0;
    for (int s = 1; s <= 5; ++s) {
      lens[s].CV = cv[s];
      lens[s].surface_type = cv[s] != 0.0 ? 1 : 0;
      lens[s].TH = th[s];
      lens[s].vertex_z = z;
      z += th[s];
    }
    lens[6].vertex_z = z;
    lens.set_glass(1, 1.6);
    lens.set_glass(4, 1.7);
    lens[3].AP = 2.0;
    reference_surface = 3;
  }
  ray_record request(double fbx, double fby, double px, double py, int mode) {
    return backward_request(fbx, fby, px, py, mode);
  }
  test_lens lens;
};

// A forward ray from the object to the stop, traced back from its point there towards its
// own line: it must come back to its point on surface 1 with its incoming direction.
void retrace_check(double tolerance) {
  const double starts[][4] = {{0, 0, 0.1, 0.2}, {0, 0.6, 0.0, 0.0}, {0.3, -0.5, -0.4, 0.3}};
  for (const auto& c : starts) {
    ray_record fwd = backward_request(c[0], c[1], c[2], c[3], 8);
    start_ray(fwd, nullptr);
    const double before1[3] = {fwd.dir[0], fwd.dir[1], fwd.dir[2]};
    step_ray_surface(fwd);
    // Surface 1's point and incoming direction, then on to the stop.
    const double p1[3] = {fwd.pos[0], fwd.pos[1], fwd.pos[2]};
    while (fwd.error == 0 && fwd.surface < 3) step_ray_surface(fwd);
    ASSERT_EQ(fwd.error, 0);
    // Aim point on the plane z = -AP of the stop's frame, on the ray's line backwards.
    const double ap = 2.0;
    const double lambda = (fwd.pos[2] + ap) / fwd.dir[2];
    const double p = (fwd.pos[0] - fwd.dir[0] * lambda) / ap, q = (fwd.pos[1] - fwd.dir[1] * lambda) / ap;
    build_surface_sequence();
    ray_record back = backward_request(c[0], c[1], 0, 0, 8);
    back.wavelength = 0;
    trace_back_from_surface(back, 3, fwd.pos[0] / ap, fwd.pos[1] / ap, p, q);
    ASSERT_EQ(back.error, 0);
    EXPECT_EQ(back.surface, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back.pos[i], p1[i], tolerance) << i;
      EXPECT_NEAR(back.dir[i], before1[i], tolerance) << i;
    }
  }
}

TEST_F(BackwardTrace, RetracesAForwardRay) { retrace_check(1e-9); }

TEST_F(BackwardTrace, RetracesThroughAGradientMedium) {
  // A gradient medium without gradient in the meniscus: forward and backward Runge-Kutta
  // paths are straight lines.
  std::vector<double> zero(8, 0.0);
  grin_record rec{};
  rec.kind = 2;
  rec.step = 0.05;
  for (double*& c : rec.coefficients) c = zero.data();
  lens[1].grin_record = &rec;
  retrace_check(1e-9);
}

TEST_F(BackwardTrace, RetracesThroughADecentredBend) {
  // A bend turns the axis a second time about the vertex only: undoing it must not move
  // the ray by the surface's decentre, which leaving the surface's frame undoes already.
  decentre_tilt_record bend{};
  for (int k = 0; k < 9; ++k) bend.rotation[k] = k % 4 == 0 ? 1.0 : 0.0;
  bend.DT = 1;
  bend.DCY = 0.3;
  bend.DCX = -0.2;
  bend.TLA = 3.0;
  bend.TLB = 2.0;
  bend.rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(bend.TLA, bend.TLB, bend.TLC, bend.rotation, 0));
  lens[2].coordinate_record = &bend;
  lens[2].BEN = 1;
  retrace_check(1e-9);
  lens[2].coordinate_record = nullptr;
  lens[2].BEN = 0;
}

TEST_F(BackwardTrace, ReferenceSurfaceOneOnlyTurnsTheRay) {
  build_surface_sequence();
  lens[1].AP = 4.0;
  ray_record back = request(0, 0, 0, 0, 8);
  back.reversed = 1;
  back.check_apertures = 1;
  trace_back_from_surface(back, 1, 0.5, 0.0, 0.5, 0.25);
  ASSERT_EQ(back.error, 0);
  EXPECT_EQ(back.surface, 1);
  // From (2, 0) on the sphere of radius 100 towards (2, 1, -4), reversed.
  const double dz = 4.0 + 0.04 / (1.0 + std::sqrt(1.0 - 0.0004));
  const double len = std::sqrt(1.0 + dz * dz);
  EXPECT_NEAR(back.dir[0], 0.0, 1e-15);
  EXPECT_NEAR(back.dir[1], -1.0 / len, 1e-14);
  EXPECT_NEAR(back.dir[2], dz / len, 1e-14);
  EXPECT_EQ(back.reversed, 1);
  EXPECT_EQ(back.check_apertures, 1);
  // A start point off the surface fails and still gives back the ray's switches.
  lens[1].CV = 0.2;
  lens[1].surface_type = 1;
  lens[1].AP = 10.0;
  trace_back_from_surface(back, 1, 0.9, 0.0, 0.0, 0.0);
  EXPECT_EQ(back.error, ray_missed);
  EXPECT_EQ(back.reversed, 1);
  EXPECT_EQ(back.check_apertures, 1);
}

TEST_F(BackwardTrace, WideAngleStartHitsTheRequestedStopPoint) {
  wide_angle_mode = 1;
  aiming_model_valid = 1;
  const double cases[][4] = {{0, 0, 0, 0.5}, {0, 1, 0, 0}, {0, 1, 0.5, -0.5}, {0.6, 0.6, 0.3, 0.8}};
  for (const auto& c : cases) {
    ray_record ray = request(c[0], c[1], c[2], c[3], 1);
    start_ray(ray, nullptr);
    ASSERT_EQ(ray.error, 0) << c[1];
    // The ray leaves exactly along the field direction.
    const double ax = field_angle * c[0], ay = field_angle * c[1];
    EXPECT_NEAR(ray.dir[0] / ray.dir[2], std::tan(ax), 1e-12);
    EXPECT_NEAR(ray.dir[1] / ray.dir[2], std::tan(ay), 1e-12);
    while (ray.error == 0 && ray.surface < 3) step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0);
    EXPECT_NEAR(ray.pos[0], 2.0 * c[2], 2e-5);
    EXPECT_NEAR(ray.pos[1], 2.0 * c[3], 2e-5);
  }
  // The skip links are as they were.
  for (int s = 0; s <= 6; ++s) EXPECT_EQ(lens[s].SKP, 0);
}

TEST_F(BackwardTrace, WideAngleStartForAFiniteObject) {
  lens[0].TH = 80.0;
  object_height = 40.0;
  wide_angle_mode = 1;
  aiming_model_valid = 1;
  const double cases[][4] = {{0, 0, 0, 0.5}, {0, 1, 0, 0}, {0.5, -0.5, 0.4, 0.2}};
  for (const auto& c : cases) {
    ray_record ray = request(c[0], c[1], c[2], c[3], 1);
    start_ray(ray, nullptr);
    ASSERT_EQ(ray.error, 0) << c[1];
    // The ray comes from the object point.
    const double t = -80.0 / ray.dir[2];
    EXPECT_NEAR(ray.pos[0] + ray.dir[0] * t, 40.0 * c[0], 1e-9);
    EXPECT_NEAR(ray.pos[1] + ray.dir[1] * t, 40.0 * c[1], 1e-9);
    while (ray.error == 0 && ray.surface < 3) step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0);
    // Object-plane tolerance 1e-5 degrees of the finite search, seen from the stop.
    EXPECT_NEAR(ray.pos[0], 2.0 * c[2], 1e-4);
    EXPECT_NEAR(ray.pos[1], 2.0 * c[3], 1e-4);
  }
}

}  // namespace
