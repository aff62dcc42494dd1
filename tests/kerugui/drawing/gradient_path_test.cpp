// Rays drawn through a gradient-index rod follow their curved path, point by point, rather
// than a straight line between the rod's faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/lens.h"
#include "lens/lens_globals.h"
#include "lens/surface_record.h"

namespace {

class gradient_path : public drawing_test {
 protected:
  void TearDown() override {
    surface(1).grin_record = nullptr;
    drawing_test::TearDown();
  }
  grin_record rod{};
  std::vector<double> g_per_wavelength;
};

// A rod with n^2 = n0^2 (1 - g^2 r^2): a ray entering parallel to the axis at height y0
// runs as y0 cos(W z) with W = g / sqrt(1 - g^2 y0^2) (the meridional solution of the ray
// equation for this profile), which the drawn points must follow to within the error of
// the trace's fourth-order steps.
TEST_F(gradient_path, rays_through_a_rod_follow_the_closed_form_path) {
  type({"LEN NEW \"rod\"", "EBR 2", "NXT", "TH 12", "GLA N16 1.6 1.6 1.6", "NXT", "TH 30", "END 3"});
  rod.kind = 10;
  rod.step = 0.05;
  // A slot for every wavelength the lens file's writer goes over, as lens entry allocates it.
  g_per_wavelength.assign(std::max<int>(pref_int(pref_max_wavelengths), wavelength_capacity), 0.1);
  rod.coefficients[0] = g_per_wavelength.data();
  surface(1).grin_record = &rod;
  const double g = 0.1, length = 12;
  const dxf_reading d = read_dxf(draw_dxf("1 0 0 0 0", true));
  int rays = 0;
  for (const dxf_polyline& p : d.polylines) {
    if (p.surface.rfind("DRR", 0) != 0) continue;
    // The ray's point on the rod's entrance face: z there is the face's.
    const auto entry =
        std::find_if(p.points.begin(), p.points.end(), [](const auto& q) { return std::fabs(q[2]) < 1e-12; });
    ASSERT_NE(entry, p.points.end());
    const double y0 = (*entry)[1];
    const double w = g / std::sqrt(1 - g * g * y0 * y0);
    int inside = 0;
    for (const auto& q : p.points) {
      if (q[2] <= 1e-9 || q[2] >= length - 1e-9) continue;
      ++inside;
      EXPECT_NEAR(q[1], y0 * std::cos(w * q[2]), 1e-5) << "y0 " << y0 << " z " << q[2];
    }
    // Steps of 0.05 optical length (0.08 / 1.6 mm here) along a rod 12 long: some 150 points.
    EXPECT_GT(inside, 100) << y0;
    const auto exit =
        std::find_if(p.points.begin(), p.points.end(), [&](const auto& q) { return std::fabs(q[2] - length) < 1e-9; });
    ASSERT_NE(exit, p.points.end());
    EXPECT_NEAR((*exit)[1], y0 * std::cos(w * length), 1e-5) << y0;
    ++rays;
  }
  // The two fans of three rays of a new lens: both on axis, as the field is 0.
  EXPECT_EQ(rays, 6);
}

}  // namespace
