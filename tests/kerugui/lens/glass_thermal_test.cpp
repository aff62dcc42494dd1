#include "glass_test_support.h"

#include "lens/thermal_expansion.h"

#include <cmath>

namespace {

double sag(const surface_record& r, double h) { return r.CV * h * h / (1.0 + std::sqrt(1.0 - r.CV * r.CV * h * h)); }

// Edge distance of spherical surfaces on a common axis.
bool spherical_edge(int s, double& distance) {
  const surface_record& a = surface_array[s];
  const surface_record& b = surface_array[s + 1];
  distance = a.TH + sag(b, b.AP) - sag(a, a.AP);
  return true;
}

double factor(double tce, double t, double tp) { return (1 + tce * 1e-7 * (t - 20)) / (1 + tce * 1e-7 * (tp - 20)); }

}  // namespace

class thermal_suite : public glass_test {
 protected:
  // A singlet of TCE 71 in air with a spacer of TCE 236 behind it, focused on surface 3.
  void SetUp() override {
    glass_test::SetUp();
    surface_edge_distance = spherical_edge;
    image_surface = 3;
    const double cv[4] = {0, 1 / 50.0, -1 / 40.0, 0};
    const double th[4] = {0, 5.0, 45.0, 0};
    const int kind[4] = {medium_air, medium_catalog_glass, medium_air, medium_air};
    const double tce[4] = {236, 71, 236, 236};
    for (int s = 0; s <= 3; ++s) {
      surface_record& r = surface_array[s];
      r.CV = cv[s];
      r.TH = th[s];
      r.AP = 10.0;
      r.aperture_kind = 1;
      r.medium_kind = static_cast<byte_t>(kind[s]);
      r.TCE = tce[s];
    }
  }
  void TearDown() override {
    surface_edge_distance = nullptr;
    glass_test::TearDown();
  }
};

TEST_F(thermal_suite, same_temperature_changes_nothing) {
  lens_temperature = 20.0;
  thermal_pending = 1;
  thermal_expand_lens(20.0);
  EXPECT_DOUBLE_EQ(surface_array[1].CV, 1 / 50.0);
  EXPECT_DOUBLE_EQ(surface_array[1].TH, 5.0);
  EXPECT_NEAR(surface_array[2].TH, 45.0, 1e-12);
  EXPECT_DOUBLE_EQ(surface_array[2].AP, 10.0);
}

TEST_F(thermal_suite, singlet_ten_degrees_warmer) {
  double before = 0;
  spherical_edge(2, before);
  lens_temperature = 30.0;
  thermal_pending = 1;
  global_coords_valid = 1;
  thermal_expand_lens(20.0);
  const double fg = factor(71, 30, 20), fa = factor(236, 30, 20);
  EXPECT_NEAR(surface_array[1].CV, 1 / 50.0 / fg, 1e-15);
  EXPECT_NEAR(surface_array[2].CV, -1 / 40.0 / fg, 1e-15);
  EXPECT_NEAR(surface_array[1].TH, 5.0 * fg, 1e-12);
  EXPECT_NEAR(surface_array[1].AP, 10.0 * fg, 1e-12);
  // The spacer at the edge grows with the mount: the new edge distance is f times the old.
  double after = 0;
  spherical_edge(2, after);
  EXPECT_NEAR(after, fa * before, 1e-12);
  EXPECT_EQ(global_coords_valid, 0);
}

TEST_F(thermal_suite, cemented_surface_uses_the_mean_coefficient) {
  surface_array[2].medium_kind = medium_catalog_glass;
  surface_array[2].TCE = 91;
  lens_temperature = 40.0;
  thermal_pending = 1;
  thermal_expand_lens(20.0);
  EXPECT_NEAR(surface_array[2].CV, -1 / 40.0 / factor(81, 40, 20), 1e-15);
}

TEST_F(thermal_suite, solved_radius_keeps_its_value_but_not_its_aperture) {
  surface_array[1].curvature_kind = 3;
  lens_temperature = 30.0;
  thermal_pending = 1;
  thermal_expand_lens(20.0);
  EXPECT_DOUBLE_EQ(surface_array[1].CV, 1 / 50.0);
  EXPECT_NEAR(surface_array[1].AP, 10.0 * factor(71, 30, 20), 1e-12);
}

TEST_F(thermal_suite, only_gratings_in_mode_three) {
  surface_array[1].GSP = 0.001;
  lens_temperature = 30.0;
  thermal_pending = 3;
  thermal_expand_lens(20.0);
  EXPECT_DOUBLE_EQ(surface_array[1].CV, 1 / 50.0);
  EXPECT_DOUBLE_EQ(surface_array[1].TH, 5.0);
  EXPECT_NEAR(surface_array[1].GSP, 0.001 * factor(71, 30, 20), 1e-18);
}

TEST_F(thermal_suite, aspheric_variable_holds_while_its_neighbours_scale) {
  double nominal[6] = {0, 0, 1e-5, 1e-8, 1e-11, 1e-14};
  double working[6] = {};
  asphere_record asph{6, 6, 0, asphere_standard, 0, working, nominal};
  surface_array[1].asphere_record = &asph;
  variable_record held{};
  held.type = 10;  // AE
  held.surface = 1;
  variables = &held;
  last_variable_index = 0;
  lens_temperature = 30.0;
  thermal_pending = 1;
  thermal_expand_lens(20.0);
  const double g = 1 / factor(71, 30, 20);
  EXPECT_NEAR(nominal[2], 1e-5 * std::pow(g, 3), 1e-20);
  EXPECT_EQ(nominal[3], 1e-8);
  EXPECT_NEAR(nominal[4], 1e-11 * std::pow(g, 7), 1e-26);
  EXPECT_EQ(working[4], nominal[4]);
  surface_array[1].asphere_record = nullptr;
  variables = nullptr;
  last_variable_index = -1;
}
