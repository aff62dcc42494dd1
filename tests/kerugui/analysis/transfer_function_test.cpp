// Transfer functions of the perfect mirror: in focus the diffraction-limited circular
// pupil, out of focus the geometric transform of a uniformly lit disc.
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/diffraction_otf.h"
#include "analysis/spot_store.h"
#include "analysis/transfer_function.h"
#include "spot_fixture.h"

namespace {

constexpr double pi = std::numbers::pi;

class transfer_function_test : public spot_test {};

// Diffraction MTF of a circular pupil at s = frequency / cutoff.
double circular_mtf(double s) { return s >= 1 ? 0.0 : 2 / pi * (std::acos(s) - s * std::sqrt(1 - s * s)); }

TEST_F(transfer_function_test, the_focused_mirror_has_the_circular_pupil_mtf_in_both_directions) {
  paraboloid();
  ASSERT_EQ(compute(64), 0);
  // Cutoff 2 NA / lambda with the image-space NA 5 / 100.0625.
  const double cutoff = 2 * (5 / 100.0625) / wavelength_mm();
  for (int direction : {0, 1}) {
    std::vector<double> modulus(11), phase(11);
    double fc = 0;
    ASSERT_EQ(diffraction_otf_wavelength(otf_modulus_phase, direction, 0, cutoff, cutoff / 10, 0, 0, 0, modulus.data(),
                                         phase.data(), fc),
              0);
    for (int i = 0; i < 10; ++i) {
      EXPECT_NEAR(modulus[i], circular_mtf(i / 10.0), 0.01) << direction << " " << i;
      EXPECT_NEAR(phase[i], 0.0, 1e-9) << i;
    }
  }
}

TEST_F(transfer_function_test, the_cutoff_is_the_pupils_whatever_the_lattice) {
  // On an even number of divisions the outermost traced rays on the axes lie half a
  // lattice spacing inside the rim (1/16 of the radius on 16 divisions): the cutoff is
  // still 2 NA / lambda, and frequencies just below it still transfer a little.
  paraboloid();
  const double cutoff = 2 * (5 / 100.0625) / wavelength_mm();
  for (double divisions : {64.0, 16.0, 24.0}) {
    ASSERT_EQ(compute(divisions), 0);
    for (int direction : {0, 1}) {
      std::vector<double> modulus(101), slope(101);
      double fc = 0;
      ASSERT_EQ(diffraction_otf_wavelength(otf_modulus, direction, 0, cutoff, cutoff / 100, 0, 0, 0, modulus.data(),
                                           slope.data(), fc),
                0);
      EXPECT_NEAR(fc, cutoff, 2e-3 * cutoff) << divisions << " " << direction;
      EXPECT_GT(modulus[98], 0.0) << divisions << " " << direction;
      EXPECT_NEAR(modulus[98], circular_mtf(0.98), 0.01) << divisions << " " << direction;
    }
  }
}

TEST_F(transfer_function_test, a_defocused_disc_transfers_as_its_bessel_transform) {
  // One unit inside focus the spot is a uniform disc of radius rho = 5 / 99.9375; its
  // line spread transforms to 2 J1(2 pi v rho) / (2 pi v rho), negative between the first
  // zeros (phase 180 degrees there).
  paraboloid(1.0);
  ASSERT_EQ(compute(64), 0);
  const double rho = 5 / 99.9375;
  for (int direction : {0, 1}) {
    std::vector<double> modulus(21), phase(21);
    ASSERT_EQ(geometric_otf(otf_modulus_phase, direction, 0, 20, 1, 0, modulus.data(), phase.data()), 0);
    for (int i = 1; i <= 20; ++i) {
      const double x = 2 * pi * i * rho;
      const double expected = 2 * std::cyl_bessel_j(1.0, x) / x;
      EXPECT_NEAR(modulus[i], std::fabs(expected), 0.02) << direction << " " << i;
      if (std::fabs(expected) > 0.05) EXPECT_NEAR(std::fabs(phase[i]), expected > 0 ? 0.0 : 180.0, 1.0) << i;
    }
  }
  // Focused back by the focus shift the rays meet again: everything transfers.
  std::vector<double> focused(21), ignored(21);
  ASSERT_EQ(geometric_otf(otf_modulus, 1, -1, 20, 1, -1.0, focused.data(), ignored.data()), 0);
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(focused[i], 1.0, 1e-6) << i;
}

TEST_F(transfer_function_test, a_half_pupil_transform_in_x_is_real) {
  paraboloid(1.0);
  ASSERT_EQ(compute(64, true), 0);
  ASSERT_TRUE(spot_half_pupil);
  std::vector<double> modulus(21), phase(21);
  ASSERT_EQ(geometric_otf(otf_modulus_phase, 0, 0, 20, 1, 0, modulus.data(), phase.data()), 0);
  for (int i = 1; i <= 20; ++i) EXPECT_TRUE(phase[i] == 0.0 || std::fabs(phase[i]) == 180.0) << i << " " << phase[i];
}

}  // namespace
