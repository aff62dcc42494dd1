// Transfer functions of the perfect mirror: in focus the diffraction-limited circular
// pupil, out of focus the geometric transform of a uniformly lit disc.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/diffraction_otf.h"
#include "analysis/spot_store.h"
#include "analysis/transfer_function.h"
#include "lens/surface_array.h"
#include "raytrace/ray_batch.h"
#include "spot_fixture.h"

namespace {

using std::numbers::pi;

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

// Transfer function of an annular pupil (outer radius 1, inner e) at s = frequency /
// cutoff: the area two copies 2s apart share, over the annulus's area.
double annular_mtf(double s, double e) {
  const auto chords = [e](double x, double out[4]) {
    if (std::fabs(x) >= 1) return 0;
    const double outer = std::sqrt(1 - x * x);
    if (std::fabs(x) >= e) {
      out[0] = -outer;
      out[1] = outer;
      return 1;
    }
    const double inner = std::sqrt(e * e - x * x);
    out[0] = -outer;
    out[1] = -inner;
    out[2] = inner;
    out[3] = outer;
    return 2;
  };
  const int steps = 20000;
  double shared = 0;
  for (int i = 0; i < steps; ++i) {
    const double x = -1 + (i + 0.5) * 2 / steps;
    double c[4];
    const int n = chords(x, c);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        shared += std::max(0.0, std::min(c[2 * a + 1], c[2 * b + 1] + 2 * s) - std::max(c[2 * a], c[2 * b] + 2 * s)) *
                  2 / steps;
  }
  return shared / (pi * (1 - e * e));
}

TEST_F(transfer_function_test, a_pupil_with_a_hole_transfers_as_an_annulus) {
  // The rays within 0.4 of the pupil's centre taken out: each row through the hole falls
  // into two runs, whose shears are sampled apart. Bridged over, the hole would transfer
  // as the full disc.
  paraboloid();
  ASSERT_EQ(compute(64), 0);
  const double e = 0.4;
  int kept = 0;
  for (int i = 0; i < spot_ray_count; ++i) {
    const spot_ray& r = spot_rays[i];
    const double x = r.lattice_x * pupil_lattice_unit, y = r.lattice_y * pupil_lattice_unit;
    if (r.wavelength_index == 0 && x * x + y * y < e * e) --spot_counts[0];
    else spot_rays[kept++] = r;
  }
  spot_ray_count = kept;
  spot_pupil_gaps = 1;
  const double cutoff = 2 * (5 / 100.0625) / wavelength_mm();
  for (int direction : {0, 1}) {
    std::vector<double> modulus(21), phase(21);
    double fc = 0;
    ASSERT_EQ(diffraction_otf_wavelength(otf_modulus_phase, direction, 0, cutoff, cutoff / 20, 0, 0, 0, modulus.data(),
                                         phase.data(), fc),
              0);
    for (int i = 0; i < 20; ++i) {
      EXPECT_NEAR(modulus[i], annular_mtf(i / 20.0, e), 0.015) << direction << " " << i;
      EXPECT_NEAR(phase[i], 0.0, 1e-6) << direction << " " << i;
    }
  }
}

TEST_F(transfer_function_test, a_user_defined_surface_takes_the_slope_of_the_computed_curve) {
  // A circular pupil falls from 1 as 1 - 4 s / pi: the model slope and the four-point
  // difference quotient of the computed values both find -4 / (pi cutoff).
  paraboloid();
  ASSERT_EQ(compute(64), 0);
  const double cutoff = 2 * (5 / 100.0625) / wavelength_mm(), d = cutoff / 50;
  extra_record user{0, 1};
  for (bool user_defined : {false, true}) {
    surface_array[1].extra_record = user_defined ? &user : nullptr;
    std::vector<double> modulus(5), slope(5);
    double fc = 0;
    ASSERT_EQ(diffraction_otf_wavelength(otf_modulus, 1, 0, 4 * d, d, 0, 0, 0, modulus.data(), slope.data(), fc), 0);
    EXPECT_NEAR(slope[0], -4 / (pi * cutoff), 0.05 * 4 / (pi * cutoff)) << user_defined;
    if (user_defined) {
      const double quotient =
          (-11.0 / 3 * modulus[0] + 6 * modulus[1] - 3 * modulus[2] + 2.0 / 3 * modulus[3]) / (2 * d);
      EXPECT_NEAR(slope[0], quotient, 1e-12);
    }
  }
  surface_array[1].extra_record = nullptr;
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
      if (std::fabs(expected) > 0.05) {
        EXPECT_NEAR(std::fabs(phase[i]), expected > 0 ? 0.0 : 180.0, 1.0) << i;
      }
    }
  }
  // Focused back by the focus shift the rays meet again: everything transfers.
  std::vector<double> focused(21), ignored(21);
  ASSERT_EQ(geometric_otf(otf_modulus, 1, -1, 20, 1, -1.0, focused.data(), ignored.data()), 0);
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(focused[i], 1.0, 1e-6) << i;
}

// A perfect pupil lit as the Gaussian exp(-(x^2 / sx + y^2 / sy)) (pupil fractions): the
// product of the amplitudes of two points sheared by 2u along y is
// exp(-2 u^2 / sy) exp(-2 (x^2 / sx + y^2 / sy)), whose integral over the two discs' overlap,
// over that of the squared amplitude over the disc, is the MTF at u = frequency / cutoff.
// Worked out here by the midpoint rule on a fine square grid.
double gaussian_pupil_mtf(double u, double s_along, double s_across) {
  constexpr int n = 1000;
  const double h = 2.0 / n;
  double overlap = 0, disc = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double a = -1 + (i + 0.5) * h, b = -1 + (j + 0.5) * h;  // along, across
      const double w = std::exp(-2 * (a * a / s_along + b * b / s_across));
      if (a * a + b * b <= 1) disc += w;
      if ((a - u) * (a - u) + b * b <= 1 && (a + u) * (a + u) + b * b <= 1) overlap += w;
    }
  return std::exp(-2 * u * u / s_along) * overlap / disc;
}

TEST_F(transfer_function_test, an_apodised_pupil_transfers_as_its_amplitudes_autocorrelation) {
  // Sizes 5 (the beam radius) in y and 3.5 in x: scales 1 and 0.49 of the squared fraction.
  // Each direction and grid, the whole pupil and the half one (whose rows along x are
  // mirrored), the rim rows on 17.03 divisions.
  paraboloid();
  const double cutoff = 2 * (5 / 100.0625) / wavelength_mm();
  const double scale[2] = {0.49, 1.0};  // along x, along y
  std::vector<double> expected[2];
  for (int direction : {0, 1})
    for (int i = 0; i <= 9; ++i)
      expected[direction].push_back(gaussian_pupil_mtf(i / 10.0, scale[direction], scale[1 - direction]));
  for (const double divisions : {64.0, 17.03})
    for (const bool half : {false, true}) {
      set_analysis_defaults();
      spot_settings->grid_divisions = divisions;
      spot_settings->apod_kind = 1;
      spot_settings->apod_size_y = 5;
      spot_settings->apod_size_x = 3.5;
      pupil_symmetry = half ? 1 : 0;
      ccl_flag_clear(flag_chief_ray_valid);
      ccl_flag_clear(flag_spot_diagram_valid);
      ASSERT_EQ(compute_spot_diagram(), 0);
      ASSERT_TRUE(spot_apodised);
      for (int direction : {0, 1}) {
        SCOPED_TRACE(testing::Message() << divisions << " divisions, " << (half ? "half" : "whole") << " pupil, "
                                        << (direction == 0 ? "x" : "y"));
        std::vector<double> modulus(10), slope(10);
        double fc = 0;
        ASSERT_EQ(diffraction_otf_wavelength(otf_modulus, direction, 0, 0.9 * cutoff, cutoff / 10, 0, 0, 0,
                                             modulus.data(), slope.data(), fc),
                  0);
        for (int i = 0; i <= 9; ++i) EXPECT_NEAR(modulus[i], expected[direction][i], 0.01) << i;
      }
    }
}

TEST_F(transfer_function_test, both_builds_of_the_sample_sums_give_the_same_transfer_function_to_the_bit) {
  // The defocused mirror turns the phases many times over the pupil; whole and half pupil
  // (rows along x mirrored), both directions.
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 build here to hold the baseline against";
  paraboloid(1.0);
  for (const bool half : {false, true}) {
    ASSERT_EQ(compute(17.03, half), 0);
    for (int direction : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (half ? "half" : "whole") << " pupil, " << (direction == 0 ? "x" : "y"));
      std::vector<double> re[2], im[2];
      for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(choose_batch_kernel(build == 0 ? batch_kernel_choice::baseline : batch_kernel_choice::avx2));
        re[build].resize(11);
        im[build].resize(11);
        double fc = 0;
        ASSERT_EQ(diffraction_otf_wavelength(otf_parts, direction, 0, 40, 4, 0, 0, 0, re[build].data(), im[build].data(),
                                             fc),
                  0);
      }
      EXPECT_EQ(re[0], re[1]);
      EXPECT_EQ(im[0], im[1]);
      EXPECT_GT(std::fabs(re[0][5]) + std::fabs(im[0][5]), 0.0);
    }
  }
  choose_batch_kernel(batch_kernel_choice::automatic);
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

namespace {

TEST_F(transfer_function_test, a_wavelength_without_rays_has_no_rows_to_measure) {
  paraboloid();
  type({"WV 0.58756 0.48613", "WW 1 0"});
  ASSERT_EQ(compute(17.03), 0);
  ASSERT_EQ(spot_counts[1], 0) << "a weightless wavelength is not traced";
  std::vector<double> modulus(5), slope(5);
  double fc = -1;
  ASSERT_EQ(diffraction_otf_wavelength(otf_modulus, 1, 1, 40, 10, 0, 0, 0, modulus.data(), slope.data(), fc), 0);
  for (const double m : modulus) EXPECT_EQ(m, 0.0);
}

}  // namespace
