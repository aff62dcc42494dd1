// Line spread and knife edge: the focused perfect mirror against the line spread of a
// circular pupil, the defocused one against the chord of a uniformly lit disc.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/line_spread.h"
#include "analysis/psf_grid.h"
#include "analysis/psf_grid_analyses.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "base/status_codes.h"
#include "numerics/memory.h"
#include "raytrace/ray_trace.h"
#include "spot_fixture.h"
#include "../recording_sink.h"
#include "ccl/ccl_flags.h"

namespace {

using std::numbers::pi;

class line_spread_test : public spot_test {};

// Line spread of a circular pupil at x (in lambda / NA), peak 1: the cosine transform of
// its transfer function 2/pi (acos s - s sqrt(1 - s^2)), s = v / (2 NA / lambda).
double circular_lsf(double x) {
  const int steps = 4000;
  double sum = 0, zero = 0;
  for (int i = 0; i < steps; ++i) {
    const double s = (i + 0.5) / steps, mtf = 2 / pi * (std::acos(s) - s * std::sqrt(1 - s * s));
    sum += mtf * std::cos(2 * pi * 2 * s * x);
    zero += mtf;
  }
  return sum / zero;
}

TEST_F(line_spread_test, the_focused_mirror_spreads_a_line_as_its_circular_pupil) {
  paraboloid();
  ccl_flag_clear(flag_chief_ray_valid);
  ASSERT_EQ(trace_chief_ray(), 0);
  const int n = 256, m = 64;
  double** grid = alloc_matrix<double>(n, n);
  ASSERT_NE(grid, nullptr);
  double spacing = 0;
  ASSERT_EQ(build_psf_grid(grid, spacing, false, 0, n, m), 0);
  // lambda / NA with the image-space NA 5 / 100.0625.
  const double unit = wavelength_table[0].wavelength * 1e-3 / (5 / 100.0625);
  const int npts = 41;
  for (int axis : {0, 1}) {
    std::vector<double> positions(npts), lsf(npts), ked(npts);
    double peak = 0, cx = 0, cy = 0;
    grid_centroid(grid, cx, cy, n, n - 1);
    ASSERT_EQ(diffraction_lsf_from_psf(grid, positions.data(), lsf.data(), ked.data(), peak, spacing, cx, cy, -2 * unit,
                                       2 * unit, npts, n, 0, axis, true),
              0);
    EXPECT_GT(peak, 0.0);
    for (int k = 0; k < npts; ++k) {
      EXPECT_NEAR(positions[k], (-2 + 0.1 * k) * unit, 1e-12) << k;
      EXPECT_NEAR(lsf[k], circular_lsf(positions[k] / unit), 0.01) << axis << " " << k;
      // The knife edge of a symmetric line: half at the centre, complementary about it.
      EXPECT_NEAR(ked[k] + ked[npts - 1 - k], 1.0, 0.005) << axis << " " << k;
      if (k > 0) {
        EXPECT_GT(ked[k], ked[k - 1]) << axis << " " << k;
      }
    }
    EXPECT_NEAR(ked[npts / 2], 0.5, 0.005) << axis;
    // Between two edges lies the line spread's integral: Simpson over the output samples
    // against the analytic profile's, scaled by the knife edge's total.
    double measured = ked[30] - ked[10], analytic = 0;
    for (int k = 10; k < 30; ++k) {
      const double a = positions[k] / unit, b = positions[k + 1] / unit;
      analytic += (b - a) / 6 * (circular_lsf(a) + 4 * circular_lsf((a + b) / 2) + circular_lsf(b));
    }
    // The whole line holds 3 pi / 16 lambda / NA of the peak-normalised profile.
    EXPECT_NEAR(measured, analytic / (3 * pi / 16), 0.01) << axis;
  }
  free_matrix(grid);
}

TEST_F(line_spread_test, a_defocused_disc_spreads_a_line_as_its_chord) {
  // One unit inside focus the rays fill a disc of radius rho = 5 / 99.9375 uniformly: the
  // line spread is the chord sqrt(rho^2 - x^2), the knife edge the disc's area left of x.
  paraboloid(1.0);
  const double rho = 5 / 99.9375;
  for (bool half : {false, true}) {
    ASSERT_EQ(compute(128, half), 0);
    for (int axis : {0, 1}) {
      const int npts = 21;
      std::vector<double> positions(npts), lsf(npts), ked(npts);
      double peak = 0;
      // Smoothed over a tenth of the radius so that the bins do not beat with the lattice.
      ASSERT_EQ(geometric_lsf_from_spots(positions.data(), lsf.data(), ked.data(), peak, 0, -rho, rho, 0.1 * rho, npts,
                                         axis, 201, true),
                0);
      for (int k = 0; k < npts; ++k) {
        const double x = positions[k] / rho;
        const double area = 0.5 + (x * std::sqrt(std::max(0.0, 1 - x * x)) + std::asin(std::clamp(x, -1.0, 1.0))) / pi;
        EXPECT_NEAR(ked[k], area, 0.01) << half << axis << " " << k;
        if (k >= 3 && k <= npts - 4) {
          EXPECT_NEAR(lsf[k], std::sqrt(1 - x * x), 0.03) << half << axis << " " << k;
        }
      }
      // The data range is the spot's own when none is given.
      ASSERT_EQ(
          geometric_lsf_from_spots(positions.data(), lsf.data(), ked.data(), peak, 0, 0, 0, 0, npts, axis, 0, true), 0);
      EXPECT_NEAR(positions[0], -rho, 0.01 * rho);
      EXPECT_NEAR(positions[npts - 1], rho, 0.01 * rho);
      EXPECT_NEAR(ked[0], 0.0, 0.01);
      EXPECT_NEAR(ked[npts - 1], 1.0, 0.01);
    }
  }
}

TEST_F(line_spread_test, a_point_image_spreads_as_the_smoothing_gaussian) {
  // In focus every ray meets the one point: the line spread is the smoothing Gaussian
  // itself, half its peak at half its full width, however many bins that width spans.
  paraboloid();
  ASSERT_EQ(compute(32), 0);
  const double fwhm = 0.005, sigma = fwhm / (2 * std::sqrt(2 * std::log(2.0)));
  const int npts = 5;
  std::vector<double> positions(npts), lsf(npts), ked(npts);
  double peak = 0;
  for (int axis : {0, 1}) {
    ASSERT_EQ(geometric_lsf_from_spots(positions.data(), lsf.data(), ked.data(), peak, 0, -fwhm, fwhm, fwhm, npts, axis,
                                       0, true),
              0);
    for (int k = 0; k < npts; ++k) {
      const double x = positions[k];
      EXPECT_NEAR(lsf[k], std::exp(-x * x / (2 * sigma * sigma)), 0.01) << axis << " " << k;
      EXPECT_NEAR(ked[k], 0.5 * (1 + std::erf(x / (sigma * std::sqrt(2.0)))), 0.01) << axis << " " << k;
    }
  }
}

TEST_F(line_spread_test, the_commands_refuse_a_table_without_positions) {
  paraboloid(1.0);
  ASSERT_EQ(compute(16), 0);
  for (const char* line : {"geometric_lsf 0 0 0 0", "diffraction_lsf 1 0 0 0 0 -3 64 32 0"}) {
    printed();
    EXPECT_EQ(run(line), status_prepared) << line;
    EXPECT_TRUE(reported("formatted", msg_no_positions)) << line << recorded_output;
  }
}

}  // namespace
