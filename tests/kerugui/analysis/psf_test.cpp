// The FFT point-spread grid and its figures, against the Airy pattern of a perfect mirror
// and against small grids whose answers are worked by hand.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/psf_grid.h"
#include "analysis/psf_grid_analyses.h"
#include "analysis/pupil_grid.h"
#include "base/program_flags.h"
#include "lens/preferences.h"
#include "numerics/memory.h"
#include "raytrace/ray_trace.h"
#include "spot_fixture.h"
#include "ccl/ccl_flags.h"

namespace {

// The image-space numerical aperture of the F/10 paraboloid: the rim ray leaves the mirror
// at height 5, sag 25/400 in front of its vertex, for the focus 100 behind it.
constexpr double mirror_na = 5.0 / (100.0 + 25.0 / 400.0);

struct grid {
  int n;
  double** rows;
  explicit grid(int size) : n(size), rows(alloc_matrix<double>(size, size)) {
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) rows[r][c] = 0.0;
  }
  ~grid() { free_matrix(rows); }
  grid(const grid&) = delete;
  grid& operator=(const grid&) = delete;
};

class psf_test : public spot_test {
 protected:
  // The perfect mirror's PSF at the first wavelength; lambda / NA in lens units.
  double mirror_psf(grid& g, int m, double& delta) {
    paraboloid();
    ccl_flag_clear(flag_chief_ray_valid);
    EXPECT_EQ(trace_chief_ray(), 0);
    EXPECT_EQ(build_psf_grid(g.rows, delta, false, 0, g.n, m), 0);
    return wavelength_mm() / mirror_na;
  }
};

TEST(fft_grid_size, requests_round_down_to_a_power_of_two_within_16_to_4096) {
  const int cases[][2] = {{-5, 16},  {0, 16},      {31, 16},     {32, 32},     {63, 32},
                          {100, 64}, {4095, 2048}, {8191, 4096}, {8192, 4096}, {1 << 30, 4096}};
  for (const auto& c : cases) EXPECT_EQ(fft_grid_size(c[0]), c[1]) << c[0];
}

TEST(psf_window, sizes_outside_the_grid_take_the_whole_grid_and_even_sizes_lose_one) {
  const int cases[][3] = {{10, 64, 9}, {9, 64, 9}, {0, 64, 63}, {-4, 64, 63}, {64, 64, 63}, {200, 64, 63}, {1, 64, 1}};
  for (const auto& c : cases) EXPECT_EQ(psf_window(c[0], c[1]), c[2]) << c[0];
}

TEST_F(psf_test, the_pupil_lattice_sits_in_the_middle_of_the_grid) {
  paraboloid();
  ASSERT_EQ(trace_chief_ray(), 0);
  struct {
    int side, first, last;
  } cases[] = {{4, 2, 5}, {3, 2, 4}, {1, 3, 3}};
  for (const auto& c : cases) {
    std::vector<cplx> pupil(64);
    const double sum = fill_pupil_grid(pupil.data(), 0, 8, c.side, c.side);
    int lo = 8, hi = -1, lit = 0;
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < 8; ++col)
        if (std::hypot(pupil[r * 8 + col].re, pupil[r * 8 + col].im) > 0) {
          ++lit;
          lo = std::min({lo, r, col});
          hi = std::max({hi, r, col});
        }
    EXPECT_EQ(lo, c.first) << c.side;
    EXPECT_EQ(hi, c.last) << c.side;
    // The perfect mirror passes every ray with amplitude 1: the corners of the 4 x 4
    // lattice lie outside the unit circle, the 3 x 3 lattice's at radius sqrt(8)/3 < 1.
    const int expected = c.side == 4 ? 12 : c.side * c.side;
    EXPECT_EQ(lit, expected) << c.side;
    EXPECT_NEAR(sum, expected, 1e-9) << c.side;
  }
}

TEST_F(psf_test, the_mirror_pupil_measures_its_beam_on_the_reference_sphere) {
  // The beam of radius 5 meets the reference sphere about the focus (radius 100) at
  // heights +-5 within its sag: 10 across in both directions, centred on the axis.
  paraboloid();
  ASSERT_EQ(trace_chief_ray(), 0);
  pupil_extent open{};
  ASSERT_EQ(exit_pupil_extent(0, open), 0);
  EXPECT_NEAR(open.width_y, 10.0, 0.01);
  EXPECT_NEAR(open.width_x, open.width_y, 1e-9);
  EXPECT_NEAR(open.centre_y, 0.0, 1e-9);
  EXPECT_NEAR(open.half_size, open.width_y / 2, 1e-9);
}

TEST_F(psf_test, the_perfect_mirror_has_strehl_one_at_the_centre_and_the_peak) {
  grid g(256);
  double delta = 0;
  const double lambda_na = mirror_psf(g, 64, delta);
  EXPECT_NEAR(g.rows[128][128], 1.0, 1e-9);
  const psf_peak peak = psf_peak_and_widths(g.rows, delta, 256, 0);
  EXPECT_NEAR(peak.value, 1.0, 1e-9);
  EXPECT_NEAR(peak.x, 0.0, 1e-12);
  EXPECT_NEAR(peak.y, 0.0, 1e-12);
  // M samples across a pupil of width D put the samples lambda R M / (N D) apart, and R / D
  // is 1 / (2 NA) to first order.
  EXPECT_NEAR(delta, lambda_na / 2 * 64 / 256, 0.01 * delta);
}

TEST_F(psf_test, the_perfect_mirror_spreads_as_the_airy_pattern) {
  // Airy pattern (2 J1(v) / v)^2, v = 2 pi r NA / lambda: half maximum at v = 1.6163,
  // 1/e^2 at v = 2.5838, and 1 - J0(v)^2 - J1(v)^2 = 0.838 of the energy inside the
  // first dark ring, v = 3.8317 (0.61 lambda / NA).
  grid g(512);
  double delta = 0;
  const double lambda_na = mirror_psf(g, 64, delta);
  const psf_peak peak = psf_peak_and_widths(g.rows, delta, 512, 0);
  EXPECT_NEAR(peak.fwhm_x / lambda_na, 0.5145, 0.005);
  EXPECT_NEAR(peak.fwhm_y / lambda_na, 0.5145, 0.005);
  EXPECT_NEAR(peak.width_e2_x / lambda_na, 0.8225, 0.008);
  EXPECT_NEAR(peak.width_e2_y / lambda_na, 0.8225, 0.008);
  double cx = 1, cy = 1;
  grid_centroid(g.rows, cx, cy, 512, 0);
  EXPECT_NEAR(cx, 0.0, 1e-6);
  EXPECT_NEAR(cy, 0.0, 1e-6);
  const double radius = 0.61 * lambda_na / delta;
  std::vector<double> energy(2);
  ASSERT_EQ(psf_encircled_energy(g.rows, energy.data(), radius, cx, cy, 2, 512, 0, true), 0);
  EXPECT_NEAR(energy[1], 0.838, 0.01);
}

TEST(psf_energy, one_bright_sample_is_all_inside_radius_one_and_side_two) {
  grid g(16);
  g.rows[8][8] = 3.0;
  double cx = 1, cy = 1;
  grid_centroid(g.rows, cx, cy, 16, 0);
  EXPECT_EQ(cx, 0.0);
  EXPECT_EQ(cy, 0.0);
  std::vector<double> circle(4), square(4);
  ASSERT_EQ(psf_encircled_energy(g.rows, circle.data(), 1.0, 0, 0, 4, 16, 0, true), 0);
  ASSERT_EQ(psf_ensquared_energy(g.rows, square.data(), 2.0, 0, 0, 4, 16, 0, true), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(circle[i], i == 0 ? 0.0 : 1.0, 1e-12) << i;
    EXPECT_NEAR(square[i], i == 0 ? 0.0 : 1.0, 1e-12) << i;
  }
  // Beyond the last bin every fraction is whole.
  std::vector<double> far(2);
  ASSERT_EQ(psf_encircled_energy(g.rows, far.data(), 100.0, 0, 0, 2, 16, 0, true), 0);
  EXPECT_EQ(far[1], 1.0);
}

TEST(psf_energy, distances_at_levels_interpolate_between_the_rings) {
  // A centre sample and four at distance 2, one fifth of the energy each. The centre falls
  // in ring 1; the outer ones straddle the rings at 2 and 3 and split half and half, so
  // the cumulative fractions at radii 1, 2, 3 are 0.2, 0.6, 1.
  grid g(16);
  g.rows[8][8] = 1;
  g.rows[6][8] = g.rows[10][8] = g.rows[8][6] = g.rows[8][10] = 1;
  std::vector<double> radius(6), side(6);
  ASSERT_EQ(psf_encircled_energy(g.rows, radius.data(), 0.2, 0, 0, 6, 16, 0, false), 0);
  ASSERT_EQ(psf_ensquared_energy(g.rows, side.data(), 0.2, 0, 0, 6, 16, 0, false), 0);
  const double expected[] = {0.0, 1.0, 1.5, 2.0, 2.5, 3.0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(radius[i], expected[i], 1e-12) << i;
    // The outer samples lie on the square's axes at half side 2: the same split, in full
    // sides.
    EXPECT_NEAR(side[i], 2 * expected[i], 1e-12) << i;
  }
  // A level above all the energy has no distance.
  std::vector<double> beyond(2);
  ASSERT_EQ(psf_encircled_energy(g.rows, beyond.data(), 1.5, 0, 0, 2, 16, 0, false), 0);
  EXPECT_EQ(beyond[1], 0.0);
}

TEST(psf_peak, a_sampled_gaussian_gives_its_centre_and_widths) {
  // exp(-2 (r / w)^2) with 1/e^2 radius w: full width at half maximum w sqrt(2 ln 2),
  // full width at 1/e^2 2 w; the peak lies off the samples at (0.3, -0.2).
  const double w = 6.0, x0 = 0.3, y0 = -0.2, spacing = 0.5;
  grid g(64);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      const double x = c - 32 - x0, y = 32 - r - y0;
      g.rows[r][c] = std::exp(-2 * (x * x + y * y) / (w * w));
    }
  const psf_peak p = psf_peak_and_widths(g.rows, spacing, 64, 0);
  EXPECT_NEAR(p.x / spacing, x0, 0.02);
  EXPECT_NEAR(p.y / spacing, y0, 0.02);
  EXPECT_NEAR(p.value, 1.0, 0.005);
  EXPECT_NEAR(p.fwhm_x / spacing, w * std::sqrt(2 * std::log(2.0)), 0.05);
  EXPECT_NEAR(p.fwhm_y / spacing, w * std::sqrt(2 * std::log(2.0)), 0.05);
  EXPECT_NEAR(p.width_e2_x / spacing, 2 * w, 0.05);
  EXPECT_NEAR(p.width_e2_y / spacing, 2 * w, 0.05);
  // A window of 9 samples still holds the peak's neighbourhood: the refinement runs.
  const psf_peak narrow = psf_peak_and_widths(g.rows, spacing, 64, 9);
  EXPECT_NEAR(narrow.x / spacing, x0, 0.02);
  EXPECT_NEAR(narrow.y / spacing, y0, 0.02);
}

TEST(psf_peak, a_peak_on_the_window_edge_has_no_width_beyond_it) {
  // Window 15 of a 16 grid spans rows 1 .. 15; the peak lies on row 1. Downward the
  // samples 1, 1/4, 0 cross half maximum on the parabola through them at 2 - sqrt 2;
  // sideways 1, 0, 0 cross it at (3 - sqrt 5) / 2 on each side. Nothing is walked upward
  // and the peak is left unrefined.
  grid g(16);
  g.rows[1][8] = 1.0;
  g.rows[2][8] = 0.25;
  const psf_peak p = psf_peak_and_widths(g.rows, 1.0, 16, 0);
  EXPECT_EQ(p.y, 7.0);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.value, 1.0);
  EXPECT_NEAR(p.fwhm_y, 2 - std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(p.fwhm_x, 3 - std::sqrt(5.0), 1e-12);
}

TEST_F(psf_test, a_grid_that_cannot_be_had_is_refused_with_out_of_memory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "address space limits and the sanitizer's shadow memory do not mix";
#endif
  paraboloid();
  EXPECT_EXIT(
      {
        // Room for the 4096 x 4096 intensities but not for the complex pupil beside them.
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
          if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
          std::fclose(f);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (300ul << 20);
        setrlimit(RLIMIT_AS, &limit);
        const int status = run("psf_analysis 0 0 4096 64 0 1 0 0 5");
        std::exit(status == -10 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
