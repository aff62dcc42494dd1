#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

// A plane surface 1 carrying the optical data, 20 behind the object plane, with the image
// plane 100 further on; one wavelength of 0.55 micrometres, lens unit the millimetre.
class Diffraction : public ::testing::Test {
 protected:
  Diffraction() : lens(2) {
    lens[0].TH = 20.0;
    lens[1].TH = 100.0;
    table = {{0.55, 1.0}, {0.48, 1.0}, {0.65, 1.0}};
    wavelength_table = table.data();
    lens_unit_mm = 1.0;
  }
  ~Diffraction() override { wavelength_table = nullptr; }

  // A ray started at (x, y) on the object plane with direction (k, l) and stepped to
  // surface 1.
  ray_record at_surface(double x, double y, double k, double l) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 1;
    ray.fbx = x;
    ray.fby = y;
    ray.fxrf = k;
    ray.fyrf = l;
    ray.start_m = std::sqrt(1.0 - k * k - l * l);
    start_ray_explicit(ray);
    step_ray_surface(ray);
    return ray;
  }
  test_lens lens;
  std::vector<wavelength_entry> table;
};

TEST_F(Diffraction, LinearGratingFollowsTheGratingEquation) {
  // 600 lines per mm into glass: n' sin(theta') = n sin(theta) + m lambda / d.
  lens[1].GSP = 1.0 / 600.0;
  lens.set_glass(1, 1.5);
  const double pitch_term = 0.55e-3 * 600.0;
  struct grating_case {
    int order;
    double l;
  } cases[] = {{1, 0.0}, {-1, 0.2}, {2, -0.3}, {0, 0.25}, {3, -0.5}};
  for (const auto& c : cases) {
    lens[1].DOR = c.order;
    const ray_record ray = at_surface(0.3, -0.7, 0.0, c.l);
    ASSERT_EQ(ray.error, 0) << c.order;
    EXPECT_NEAR(1.5 * ray.dir[1], c.l + c.order * pitch_term, 1e-12) << c.order;
    EXPECT_NEAR(ray.dir[0], 0.0, 1e-15);
    EXPECT_NEAR(ray.dir[0] * ray.dir[0] + ray.dir[1] * ray.dir[1] + ray.dir[2] * ray.dir[2], 1.0, 1e-14);
  }
  // No propagating order: the ray fails at the grating.
  lens[1].DOR = 5;
  EXPECT_EQ(at_surface(0.0, 0.0, 0.0, 0.0).error, ray_grating_failed);
}

TEST_F(Diffraction, GratingMirrorReflectsIntoItsOrder) {
  // Littrow-free reflection grating in air: sin(theta') = sin(theta) + m lambda / d with the
  // ray running back.
  lens[1].GSP = 1.0 / 1200.0;
  lens[1].DOR = 1;
  lens[1].medium_kind = medium_reflect;
  const ray_record ray = at_surface(0.0, 0.0, 0.0, 0.1);
  ASSERT_EQ(ray.error, 0);
  EXPECT_NEAR(ray.dir[1], 0.1 + 0.55e-3 * 1200.0, 1e-12);
  EXPECT_LT(ray.dir[2], 0.0);
  EXPECT_EQ(ray.reversed, 1);
}

TEST_F(Diffraction, PerfectLensImagesAPointToAPoint) {
  // Focal length 50 at magnification -1: the object 100 in front is imaged 100 behind,
  // inverted, and every ray of the point has the same optical path.
  lens[0].TH = 100.0;
  perfect_lens_record pl{50.0, -1.0};
  lens[1].perfect_lens_record = &pl;
  const double heights[] = {0.0, 3.0};
  for (double h : heights) {
    double first_path = 0.0;
    bool first = true;
    const double aims[][2] = {{0, 0}, {0, 10}, {8, -6}, {-12, 5}, {4, 15}};
    for (const auto& a : aims) {
      ray_record ray;
      std::memset(&ray, 0, sizeof ray);
      ray.mode = 1;
      ray.fby = h;
      const double len = std::sqrt(a[0] * a[0] + (a[1] - h) * (a[1] - h) + 100.0 * 100.0);
      ray.fxrf = a[0] / len;
      ray.fyrf = (a[1] - h) / len;
      ray.start_m = 100.0 / len;
      start_ray_explicit(ray);
      step_ray_surface(ray);
      step_ray_surface(ray);
      ASSERT_EQ(ray.error, 0);
      EXPECT_NEAR(ray.pos[0], 0.0, 1e-10);
      EXPECT_NEAR(ray.pos[1], -h, 1e-10);
      if (first) first_path = ray.opl;
      first = false;
      EXPECT_NEAR(ray.opl, first_path, 1e-9) << a[0] << " " << a[1];
    }
  }
  // Unit magnification passes the ray unchanged.
  pl.PFM = 1.0;
  const ray_record ray = at_surface(0.0, 2.0, 0.0, 0.1);
  EXPECT_EQ(ray.bend_term, 0.0);
  EXPECT_NEAR(ray.dir[1], 0.1, 1e-15);
}

TEST_F(Diffraction, HologramOfCoincidentVirtualPointsRefracts) {
  hologram_record h{};
  h.HV1 = h.HV2 = 1;
  h.HOR = 1;
  h.HWV = 0.55;
  h.HX1 = h.HX2 = 1.0;
  h.HY1 = h.HY2 = -2.0;
  h.HZ1 = h.HZ2 = -30.0;
  lens.set_glass(1, 1.6);
  const ray_record plain = at_surface(1.0, 2.0, 0.1, -0.2);
  lens[1].hologram_record = &h;
  const ray_record holo = at_surface(1.0, 2.0, 0.1, -0.2);
  ASSERT_EQ(holo.error, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(holo.dir[i], plain.dir[i], 1e-14);
  EXPECT_NEAR(holo.opl, plain.opl, 1e-12);
  h.HWV = 0.0;
  EXPECT_EQ(at_surface(1.0, 2.0, 0.1, -0.2).error, ray_missed);
}

TEST_F(Diffraction, PhaseSurfaceDeviatesByItsGradient) {
  // phi = c1 rho^2 at normal incidence: n' L' = order * lambda * dphi/dy / DWV.
  std::vector<double> c = {0.0, 1e-3};
  diffractive_record doe{};
  doe.doe_kind = 0;
  doe.working_count = 2;
  doe.working = c.data();
  doe.DWV = 0.55;
  lens[1].diffractive_record = &doe;
  lens[1].DOR = 1;
  const ray_record ray = at_surface(0.0, 2.0, 0.0, 0.0);
  ASSERT_EQ(ray.error, 0);
  EXPECT_NEAR(ray.dir[1], 0.55 * (2e-3 * 2.0 / 0.55), 1e-14);
  // Phase forms that deviate no ray are refused, not traced as plain surfaces.
  doe.doe_kind = 1;
  EXPECT_EQ(at_surface(0.0, 2.0, 0.0, 0.0).error, ray_phase_failed);
}

TEST_F(Diffraction, ChiefRaySeesOrderZeroOfAnUnrotatedZoneSurface) {
  std::vector<double> c = {0.0, 1e-3};
  diffractive_record doe{};
  doe.doe_kind = 4;
  doe.working_count = 2;
  doe.working = c.data();
  doe.DWV = 0.55;
  lens[1].diffractive_record = &doe;
  lens[1].DOR = 1;
  chief_ray_busy = 1;
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 0;
  ray.fby = 2.0;
  ray.start_m = 1.0;
  start_ray_explicit(ray);
  step_ray_surface(ray);
  ASSERT_EQ(ray.error, 0);
  EXPECT_EQ(ray.dir[1], 0.0);
  EXPECT_EQ(lens[1].DOR, 1);
  // Any other ray sees the surface's order.
  chief_ray_busy = 0;
  const ray_record other = at_surface(0.0, 2.0, 0.0, 0.0);
  EXPECT_NEAR(other.dir[1], 0.004, 1e-14);
  // A grating in order 0 refracts and adds no path.
  lens[1].diffractive_record = nullptr;
  lens[1].GSP = 0.01;
  lens[1].DOR = 0;
  lens.set_glass(1, 1.5);
  const ray_record grating = at_surface(0.0, 1.0, 0.0, 0.3);
  lens[1].GSP = 0.0;
  const ray_record plain = at_surface(0.0, 1.0, 0.0, 0.3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(grating.dir[i], plain.dir[i], 1e-15);
  EXPECT_NEAR(grating.opl, plain.opl, 1e-12);
}

}  // namespace
