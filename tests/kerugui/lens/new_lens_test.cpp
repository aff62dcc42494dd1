#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_fixture.h"

using NewLens = LensDatabaseTest;

TEST_F(NewLens, SurfacesStartAsAirWithObjectAtInfinity) {
  ASSERT_EQ(surface_capacity, 151);  // preference 9 (150) + 1
  const surface_record& object = surface_array[0];
  EXPECT_EQ(object.TH, 1e20);
  EXPECT_EQ(object.aperture_kind, 1);
  EXPECT_EQ(object.TCE, 0);
  for (int s = 0; s < surface_capacity; ++s) {
    const surface_record& r = surface_array[s];
    SCOPED_TRACE(s);
    EXPECT_EQ(r.curvature_factor, 1);
    EXPECT_EQ(r.thickness_factor, 1);
    EXPECT_EQ(r.medium_kind, medium_air);
    EXPECT_EQ(r.medium_kind_before, medium_air);
    EXPECT_STREQ(r.glass_name, "AIR       ");
    EXPECT_STREQ(r.group_name, "           ");
    EXPECT_EQ(r.index_after, nullptr);
    EXPECT_EQ(r.asphere_record, nullptr);
    if (s > 0) {
      EXPECT_EQ(r.TCE, 236);
      EXPECT_EQ(r.TH, 0);
      EXPECT_EQ(r.aperture_kind, 0);
    }
  }
}

TEST_F(NewLens, SystemDataHaveTheirDefaults) {
  EXPECT_EQ(field_angle, 9.999999999462034e-07);
  // The default field is a hair under one microradian: 5.7296e-5 degrees.
  EXPECT_NEAR(field_angle * 180 / std::numbers::pi, 5.729578e-5, 1e-10);
  EXPECT_EQ(object_height, -1e14);
  EXPECT_EQ(lens_unit_mm, 1);
  EXPECT_EQ(lens_temperature, 20);
  EXPECT_EQ(air_pressure, 1);
  EXPECT_EQ(ebr_setting, 1);
  EXPECT_EQ(object_na, 0.05);
  EXPECT_EQ(image_axial_slope, -0.05);
  EXPECT_EQ(f_number, 10);
  EXPECT_EQ(cond_twl, 0.54607);
  EXPECT_EQ(extended_aperture_angle, 90);
  EXPECT_EQ(cond_fanr, 21);
  EXPECT_EQ(image_surface, 2);
  EXPECT_EQ(stop_surface, 1);
  EXPECT_EQ(reference_surface, 1);
  EXPECT_EQ(field_spec, 1);
  EXPECT_EQ(aperture_spec, 0);
  EXPECT_EQ(ref_sphere_mode, 1);
  EXPECT_EQ(opd_in_waves, 1);
  EXPECT_EQ(aperture_check, 1);
  EXPECT_EQ(cond_tanc, 1);
  EXPECT_EQ(cond_txyc, 1);
  EXPECT_EQ(ray_aim_mode, 1);
  EXPECT_EQ(current_configuration, 1);
  EXPECT_EQ(num_configurations, 1);
  EXPECT_STREQ(lens_title, "          ");
  EXPECT_STREQ(lens_designer, "KERU");
  EXPECT_STREQ(lens_designer_copy, "KERU");
  EXPECT_STREQ(system_notes[9], "");
}

TEST_F(NewLens, WavelengthsComeFromTheDefaultPreferences) {
  ASSERT_EQ(num_wavelengths, 3);
  EXPECT_EQ(wavelength_capacity, 25);
  // d, F and C lines of the visible spectrum, micrometres.
  EXPECT_NEAR(wavelength_table[0].wavelength, 0.5875618, 1e-5);
  EXPECT_NEAR(wavelength_table[1].wavelength, 0.4861327, 1e-5);
  EXPECT_NEAR(wavelength_table[2].wavelength, 0.6562725, 1e-5);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(wavelength_table[k].weight, 1);
}

struct WavelengthCase {
  double w[3];
  double weight[3];
  int expected_count;
  double expected_w[3];
  double expected_weight[3];
};

TEST_F(NewLens, DefaultWavelengthsStopAtTheFirstUnusableOne) {
  const WavelengthCase cases[] = {
      {{0.5, 0, 0.6}, {2, 1, 1}, 1, {0.5}, {2}},                        // a gap ends the list
      {{-0.5, -0.6, 0.7}, {-2, -3, 4}, 3, {0.5, 0.6, 0.7}, {2, 3, 4}},  // magnitudes are used
      {{0, 0.6, 0.7}, {0, 1, 1}, 3, {0.58756, 0.6, 0.7}, {1, 1, 1}},    // first replaced, weight 1
      {{150, 0.6, 0.7}, {1, 1, 1}, 3, {0.58756, 0.6, 0.7}, {1, 1, 1}},  // beyond 100 micrometres
      {{0.5, 0.6, 100.5}, {1, 0, 1}, 2, {0.5, 0.6}, {1, 0}},            // later weights kept as given
  };
  for (const WavelengthCase& c : cases) {
    for (int k = 0; k < 3; ++k) {
      set_pref_real(pref_wavelength_default, c.w[k], k);
      set_pref_real(pref_weight_default, c.weight[k], k);
    }
    reset_new_lens_data();
    ASSERT_EQ(num_wavelengths, c.expected_count) << c.w[0] << " " << c.w[1] << " " << c.w[2];
    for (int k = 0; k < c.expected_count; ++k) {
      EXPECT_EQ(wavelength_table[k].wavelength, c.expected_w[k]);
      EXPECT_EQ(wavelength_table[k].weight, c.expected_weight[k]);
    }
  }
}
