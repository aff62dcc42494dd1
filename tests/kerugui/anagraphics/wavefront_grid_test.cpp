// The pupil wavefront grid: stored rays land in the cells their lattice coordinates name
// (and the mirrored cells of a half pupil, counted once), and a defocused paraboloid gives
// the wavefront a pure defocus has: RMS = P-V / sqrt(12), P-V = dz (1 - cos u).
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_grid.h"
#include "analysis_plot_fixture.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "numerics/memory.h"
#include "raytrace/ray_trace.h"

namespace {

struct grid_result {
  double low, high, x = 0, y = 0, focus = 0, pv, aspect, rms;
};

class wavefront_grid_test : public analysis_plot_test {
 protected:
  void SetUp() override {
    analysis_plot_test::SetUp();
    if (spot_counts == nullptr) {
      ASSERT_EQ(alloc_spot_store(), 0);
    }
  }

  // Rays of wavelength 0 at lattice points (in grid steps of s units) with their OPD, on a
  // flat reference so that a ray's value is its OPD.
  void store_rays(const std::vector<spot_ray>& rays, bool half) {
    plano_convex_singlet();
    ASSERT_EQ(compute_spot_diagram(), 0);
    ref_sphere_mode = 0;
    opd_in_waves = 0;
    spot_grid_divisions = 4;
    spot_wavelength = 0;
    spot_half_pupil = half;
    reset_spot_counts();
    for (std::size_t i = 0; i < rays.size(); ++i) spot_rays[i] = rays[i];
    spot_ray_count = static_cast<int>(rays.size());
    spot_counts[0] = static_cast<int>(rays.size());
  }

  static spot_ray ray_at(int ix, int iy, double opd) {
    const int s = static_cast<int>(std::floor(1 / (pupil_lattice_unit * 4) + 0.5));
    spot_ray r{};
    r.lattice_x = ix * s;
    r.lattice_y = iy * s;
    r.opd = opd;
    return r;
  }

  static grid_result fill(double** g, int n, int a) {
    grid_result r{};
    fill_wavefront_grid(0, n, wavefront_ref_given, a, g, r.low, r.high, r.x, r.y, r.focus, r.pv, r.aspect, r.rms);
    return r;
  }

  struct matrix {
    double** m;
    matrix(int rows, int n) : m(alloc_matrix<double>(rows, n)) {
      for (int r = 0; r < rows; ++r) std::fill(m[r], m[r] + n, 1e20);
    }
    ~matrix() { free_matrix(m); }
    matrix(const matrix&) = delete;
    matrix& operator=(const matrix&) = delete;
  };
};

TEST_F(wavefront_grid_test, rays_fill_their_cells_and_mirrors_counted_once) {
  // Lattice steps of +-1 and +-3 half-cells name the columns 1, 2 and 0, 3 of a 4 x 4 grid.
  store_rays({ray_at(3, -1, 0.7), ray_at(-1, 1, 0.1)}, true);
  matrix g(4, 4);
  const grid_result r = fill(g.m, 4, 0);
  EXPECT_EQ(g.m[1][3], 0.7);
  EXPECT_EQ(g.m[1][0], 0.7);  // the mirror in x
  EXPECT_EQ(g.m[2][1], 0.1);
  EXPECT_EQ(g.m[2][2], 0.1);
  int filled = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) filled += g.m[i][j] != 1e20;
  EXPECT_EQ(filled, 4);
  EXPECT_DOUBLE_EQ(r.low, 0.1);
  EXPECT_DOUBLE_EQ(r.high, 0.7);
  EXPECT_DOUBLE_EQ(r.pv, 0.6);
  EXPECT_NEAR(r.rms, 0.3, 1e-12);  // two values 0.3 either side of their mean
}

TEST_F(wavefront_grid_test, rays_outside_the_grid_reach_no_other_grid) {
  // The second grid of a stacked matrix (rows 4..7): a ray beyond the last row or column
  // is skipped, not written into the rows of a neighbour.
  store_rays({ray_at(1, 5, 0.2), ray_at(-5, 1, 0.3), ray_at(1, 1, 0.4)}, false);
  matrix g(12, 4);
  fill(g.m, 4, 4);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(g.m[i][j], i == 6 && j == 2 ? 0.4 : 1e20) << i << " " << j;
}

TEST_F(wavefront_grid_test, statistics_are_those_of_the_rays_the_grid_shows) {
  // A ray of the lattice outside the grid (a rim line beyond its last row) counts neither in
  // the mean nor in the RMS: the two shown values 0.2 and 0.4 lie 0.1 either side of 0.3.
  store_rays({ray_at(1, 1, 0.4), ray_at(1, -1, 0.2), ray_at(1, 5, 9.0)}, false);
  matrix g(4, 4);
  const grid_result r = fill(g.m, 4, 0);
  EXPECT_DOUBLE_EQ(r.pv, 0.2);
  EXPECT_NEAR(r.rms, 0.1, 1e-12);
}

TEST_F(wavefront_grid_test, no_rays_leave_the_grid_and_an_empty_range) {
  store_rays({}, false);
  matrix g(4, 4);
  const grid_result r = fill(g.m, 4, 0);
  EXPECT_EQ(r.low, 1e20);
  EXPECT_EQ(r.high, -1e20);
  EXPECT_EQ(r.rms, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(g.m[i][j], 1e20);
}

TEST_F(wavefront_grid_test, defocused_paraboloid_is_a_pure_defocus) {
  // A concave paraboloid of focal length 100 at F/10 images the axial point perfectly; with
  // the image moved by dz the wavefront about the moved point is dz (1 - cos u) rho^2 to the
  // fourth order, u the marginal angle (sin u = 5 / 100 at the rim).
  const double dz = 0.05;
  type({"LEN NEW \"paraboloid\"", "EBR 5", "WV 0.58756", "NXT", "RD -200", "CC -1", "RFL",
        "TH " + std::to_string(-100 + dz), "END 2"});
  spot_settings_in_force().grid_divisions = 64;
  ASSERT_EQ(compute_spot_diagram(), 0);
  matrix g(64, 64);
  const grid_result r = fill(g.m, 64, 0);
  // The traced ray farthest from the axis and the nearest, at fractional pupil radius rho:
  // a ray at height h = 5 rho leaves the mirror for the focus at f + h^2 / 4f.
  double rho_max = 0, rho_min = 1;
  for (int i = 0; i < spot_counts[0]; ++i) {
    const double rho = std::hypot(spot_rays[i].lattice_x, spot_rays[i].lattice_y) * pupil_lattice_unit;
    rho_max = std::max(rho_max, rho);
    rho_min = std::min(rho_min, rho);
  }
  const auto sag = [dz](double rho) {
    const double h = 5 * rho, s = h / (100 + h * h / 400);
    return dz * (1 - std::sqrt(1 - s * s));
  };
  // Optical path differences are shown in waves of 0.58756 um (the lens is in mm).
  ASSERT_TRUE(opd_in_waves);
  const double pv = (sag(rho_max) - sag(rho_min)) * 1000 / 0.58756;
  EXPECT_NEAR(r.pv, pv, 0.01 * pv);
  EXPECT_NEAR(r.rms, r.pv / std::sqrt(12.0), 0.01 * r.rms);
  // The centre cell holds one end of the range.
  const double centre = g.m[32][32];
  EXPECT_LT(std::min(std::fabs(centre - r.low), std::fabs(centre - r.high)) * 1000 / 0.58756, 0.01 * pv);
}

}  // namespace
