// The setup values from the Gaussian system matrix against thick-lens optics of the
// reference singlet (f = 50.847458, principal planes 1.694915 inside the vertices).
#include <cmath>

#include "lens/lens_globals.h"
#include "lens_entry_fixture.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_arrays.h"
#include "paraxial/paraxial_setup_values.h"

namespace {

using setup_values_test = lens_entry_test;

TEST_F(setup_values_test, singlet_conjugates_and_principal_planes) {
  type({"LEN NEW \"singlet\"", "EBR 5", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50",
        "TH 40", "PY 0", "END 3"});
  ASSERT_EQ(compute_paraxial_setup(), 0);
  const paraxial_setup_record& v = paraxial_setup_values;
  // Thick lens: phi = 2 (n-1) c - (n-1)^2 c^2 t / n; principal planes at -f (n-1) t c / n.
  const double n = 1.5, c = 1 / 50.0, t = 5;
  const double phi = 2 * (n - 1) * c - (n - 1) * (n - 1) * c * c * t / n;
  const double f = 1 / phi, shift = f * (n - 1) * t * c / n;
  struct expectation {
    const char* name;
    double got, want;
  } cases[] = {
      {"focal length", v.focal_length, f},
      {"image distance", v.image_distance, f - shift},
      {"image from rear principal plane", v.image_from_principal, f},
      {"rear principal", v.rear_principal, shift},
      {"front principal", v.front_principal, shift},
      {"lens length", v.lens_length, 5},
      {"Petzval", v.petzval, -75},
      {"working F-number", v.working_fnumber, f / 10},
  };
  for (const expectation& e : cases) EXPECT_NEAR(e.got, e.want, 1e-9) << e.name;
  EXPECT_NEAR(v.focal_length, 50.847458, 1e-6);
  EXPECT_NEAR(v.rear_principal, 1.694915, 1e-6);
}

TEST_F(setup_values_test, mirror_makes_later_indices_negative_and_gaps_positive) {
  type({"LEN NEW \"mirror\"", "EBR 5", "NXT", "TH 10", "NXT", "RD -100", "TH -40", "RFL", "PY 0", "END 3"});
  ASSERT_EQ(build_paraxial_arrays(true, 0), 0);
  EXPECT_GT(paraxial_index[1], 0);
  EXPECT_LT(paraxial_index[2], 0);
  EXPECT_GT(paraxial_reduced_gap[2], 0);
  // A concave mirror of radius 100: power 2/R in magnitude.
  EXPECT_NEAR(std::fabs(paraxial_power[2]), 0.02, 1e-15);
  ASSERT_EQ(compute_paraxial_setup(), 0);
  EXPECT_NEAR(std::fabs(paraxial_setup_values.focal_length), 50, 1e-9);
}

}  // namespace
