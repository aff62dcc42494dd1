// The spot-ray store, its lattice, statistics and reports on lenses typed as a user types
// them, against geometric and diffraction optics worked out apart from the program.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/analysis_builtins.h"
#include "analysis/focus_reports.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_size.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/spread_functions.h"
#include "base/program_flags.h"
#include "base/status_codes.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "ccl/ccl_flags.h"
#include "lens/preferences.h"
#include "spot_fixture.h"

namespace {

using std::numbers::pi;

TEST(spot_lattice, grid_divisions_give_the_documented_lattice_or_are_refused) {
  spot_lattice l{};
  ASSERT_TRUE(spot_lattice_for(17.03, l));
  EXPECT_EQ(l.lines, 17);
  EXPECT_EQ(l.half_step, 951);
  EXPECT_EQ(l.step, 1902);
  EXPECT_EQ(l.half_lines, 8);
  EXPECT_EQ(l.first, 16167);
  // 0, negative, and so small or so large that the step leaves the lattice's integers.
  for (double d : {0.0, -3.0, 1e-9, 1e7, std::nan("")}) EXPECT_FALSE(spot_lattice_for(d, l)) << d;
}

// Whatever the rounding of the step, the lattice reaches the rim within one step and is
// symmetric about the axis: its last line (and point) is its first mirrored.
TEST(spot_lattice, every_count_spans_the_pupil_symmetrically) {
  constexpr int rim = 16200;
  for (int d = 2; d <= 5000; ++d) {
    spot_lattice l{};
    ASSERT_TRUE(spot_lattice_for(d, l)) << d;
    EXPECT_LE(std::fabs(l.half_step - static_cast<double>(rim) / d), 0.5 + 1e-9) << d;
    EXPECT_EQ(-l.first + l.lines * l.step, l.first) << d;
    EXPECT_EQ(l.first, l.half_step + l.half_lines * l.step) << d;
    EXPECT_LE(l.first, rim) << d;
    EXPECT_GT(l.first + l.step, rim) << d;
  }
}

TEST_F(spot_test, store_starts_at_ten_thousand_when_the_capacity_is_not_positive) {
  set_pref_int_plain(pref_max_spd_rays, 0);
  ASSERT_EQ(alloc_spot_store(), 0);
  EXPECT_EQ(pref_int(pref_max_spd_rays), 10000);
  EXPECT_EQ(spot_capacity, 10000);
  EXPECT_DOUBLE_EQ(sine_table[90], 1.0);
  EXPECT_NEAR(sine_table[451], std::sin(91 * pi / 180), 1e-15);
  EXPECT_NEAR(sine_table[30], 0.5, 1e-15);
}

TEST_F(spot_test, a_small_store_grows_before_tracing_and_keeps_its_size_as_the_preference) {
  paraboloid();
  ASSERT_EQ(resize_spot_store(10), 0);
  ASSERT_EQ(compute(6.0), 0);  // 6 divisions: 32 lattice points inside the pupil
  ASSERT_GE(num_wavelengths, 1);
  for (int k = 0; k < num_wavelengths; ++k) EXPECT_EQ(spot_counts[k], 32);
  EXPECT_EQ(spot_ray_count, 32 * num_wavelengths);
  // At least doubled, so that ever larger diagrams do not copy the store ray by ray.
  EXPECT_EQ(spot_capacity, std::max(20, 32 * num_wavelengths));
  EXPECT_EQ(pref_int(pref_max_spd_rays), spot_capacity);
  // A larger diagram doubles it again rather than growing to the exact count.
  ASSERT_EQ(resize_spot_store(100), 0);
  ASSERT_EQ(compute(17.03), 0);
  EXPECT_EQ(spot_capacity, std::max(200, spot_ray_count));
}

TEST_F(spot_test, a_diagram_the_store_cannot_hold_is_refused_before_tracing) {
  paraboloid();
  ASSERT_EQ(compute(6.0), 0);
  const std::int32_t before = spot_capacity;
  // 5000 divisions: about 19.6 million rays of 148 bytes, more than one block may hold.
  EXPECT_EQ(compute(5000.0), status_prepared);
  EXPECT_EQ(spot_capacity, before);
  EXPECT_EQ(spot_ray_count, 0);
  EXPECT_FALSE(ccl_flag_test(flag_spot_diagram_valid));
}

TEST_F(spot_test, a_resize_that_cannot_be_had_changes_nothing) {
  paraboloid();
  ASSERT_EQ(compute(17.03), 0);
  const std::int32_t before = spot_capacity;
  spot_ray* rays = spot_rays;
  EXPECT_EQ(resize_spot_store(100000000), status_no_room);  // 12 GB of records
  EXPECT_EQ(spot_capacity, before);
  EXPECT_EQ(spot_rays, rays);
  EXPECT_FALSE(ccl_flag_test(flag_spot_diagram_valid));
  // The preference setter of an open lens refuses the value and keeps the old one.
  lens_open = 1;
  EXPECT_EQ(set_pref_int(pref_max_spd_rays, 100000000), status_prepared);
  EXPECT_NE(pref_int(pref_max_spd_rays), 100000000);
  EXPECT_EQ(set_pref_int(pref_max_spd_rays, 20000), 0);
  EXPECT_EQ(spot_capacity, 20000);
  lens_open = 0;
}

TEST_F(spot_test, lattice_counts_of_the_full_and_the_half_pupil) {
  paraboloid();
  ASSERT_EQ(compute(17.03), 0);
  EXPECT_EQ(spot_counts[0], 232);
  EXPECT_FALSE(spot_half_pupil);
  ASSERT_EQ(compute(17.03, true), 0);
  EXPECT_TRUE(spot_half_pupil);
  EXPECT_EQ(spot_counts[0], 116);
  for (int i = 0; i < spot_ray_count; ++i) EXPECT_GT(spot_rays[i].lattice_x, 0);
  // Every lattice point inside the pupil arrived with weight 1: all the pupil's weight.
  EXPECT_NEAR(100 * spot_moments[mom_weight_sum] / spot_total_weight, 100, 1e-9);
}

// Where an obstruction on the mirror parts the pupil's rays the diagram marks gaps in the
// pupil (the diffraction figures then take its rows in pieces); where it only trims the
// pupil's edge it marks none. On 6 divisions the lattice's lines and points lie at 1/6, 1/2 and
// 5/6 of the pupil radius either side of the axis (0.83, 2.5 and 4.17 on the mirror): 32
// points inside the pupil, 16 in the half pupil, each of weight 1, so the share of the weight
// reaching the image is the share of the points left (in each wavelength: a mirror is
// achromatic).
TEST_F(spot_test, obstructions_that_part_the_pupil_leave_gaps_and_take_their_share_of_the_weight) {
  // A rectangle on the mirror that stops the rays meeting it.
  const auto block = [](double x1, double x2, double y1, double y2) {
    return std::vector<std::string>{"APN 1",
                                    "ATP A 2",
                                    "AX1 A " + std::to_string(x1),
                                    "AX2 A " + std::to_string(x2),
                                    "AY1 A " + std::to_string(y1),
                                    "AY2 A " + std::to_string(y2),
                                    "AAC A 2"};
  };
  struct obstruction_case {
    const char* name;
    std::vector<std::string> rows;
    bool half;
    int rays;
    bool gaps;
  };
  const obstruction_case cases[] = {
      {"clear", {}, false, 32, false},
      {"clear, half pupil", {}, true, 16, false},
      // The two lines at 1/6 lost whole, between lines that keep their rays.
      {"bar across the lines", block(-10, 10, -1.5, 1.5), false, 20, true},
      {"bar across the lines, half pupil", block(-10, 10, -1.5, 1.5), true, 10, true},
      // Each line's points at 1/6 lost, between its others.
      {"bar along the columns", block(-1.5, 1.5, -10, 10), false, 20, true},
      // Each half line loses its first point: its mirror image across the axis parts it.
      {"bar along the columns, half pupil", block(-1.5, 1.5, -10, 10), true, 10, true},
      // The last points of four lines, at 5/6: the pupil trimmed, not parted.
      {"edge cut off", block(3.5, 10, -10, 10), false, 28, false},
      {"edge cut off, half pupil", block(3.5, 10, -10, 10), true, 12, false},
      // Aimed by the pupil's real bounds the whole square of the lattice is traced, 36
      // points of each wavelength: those beyond the pupil's rim stop there and have no share
      // of the weight.
      {"square traced inside the pupil's bounds", {"AP CHK 5", "RAIM 2"}, false, 32, false},
  };
  for (const obstruction_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lens = {"LEN NEW \"paraboloid\"", "EBR 5", "NXT", "RD -200", "CC -1", "RFL", "TH -100"};
    lens.insert(lens.end(), c.rows.begin(), c.rows.end());
    lens.push_back("END 2");
    type(lens);
    aperture_check = 1;
    for_each_batch_kernel([&] {
      ASSERT_EQ(compute(6, c.half), 0);
      for (int k = 0; k < num_wavelengths; ++k) EXPECT_EQ(spot_counts[k], c.rays) << "wavelength " << k;
      EXPECT_EQ(spot_pupil_gaps != 0, c.gaps);
      EXPECT_NEAR(spot_moments[mom_weight_sum] / spot_total_weight, c.rays / (c.half ? 16.0 : 32.0), 1e-12);
    });
  }
}

TEST_F(spot_test, perfect_mirror_has_no_spot_an_airy_radius_from_its_aperture_and_strehl_one) {
  paraboloid();
  for (bool half : {false, true}) {
    SCOPED_TRACE(half ? "half pupil" : "full pupil");
    ASSERT_EQ(compute(17.03, half), 0);
    const spot_size_figures s = spot_size_at(0, 0);
    EXPECT_NEAR(s.rms_r, 0, 1e-9);
    EXPECT_NEAR(spot_opd_rms, 0, 1e-6);
    // Sine of the outermost traced ray: the lattice point (951, 17 x 951), at 0.99969 of
    // the pupil radius, meets the paraboloid at height h and leaves it for the focus at
    // distance f + h^2/4f.
    const double h = 5 * std::sqrt(290.0) * 951 / 16200, f = 100;
    const double sine = h / (f + h * h / (4 * f));
    EXPECT_NEAR(airy_radius[0], 0.60984 * wavelength_mm() / sine, 1e-6 * airy_radius[0]);
    double y = 0, x = 0;
    spot_centroid(0, y, x, 0);
    EXPECT_NEAR(y, 0, 1e-12);
    double norm = 0, phase = 0;
    EXPECT_NEAR(spot_ray_phasor_sum(0, false, x, y, 0, norm, phase), 1.0, 1e-12);
    EXPECT_NEAR(spot_focus_report_figures(1, 0, 0, 0, 0).strehl, 1.0, 1e-12);
  }
}

TEST_F(spot_test, a_defocused_image_finds_its_way_back_to_focus) {
  // The rays' best focus is exact; the wavefront's is the linear fit over the reference
  // sphere of radius R = 100 about the moved image, which leaves a term of order delta^2/R.
  for (double delta : {1e-4, 0.05, -0.2}) {
    SCOPED_TRACE(delta);
    paraboloid(delta);
    ASSERT_EQ(compute(17.03), 0);
    const spot_size_figures best = spot_size_at(1, 0);
    EXPECT_NEAR(std::fabs(best.focus), std::fabs(delta), 1e-9);
    EXPECT_NEAR(best.rms_r, 0, 1e-9);
    double y = 0, x = 0, z = 0;
    spot_best_focus(0, y, x, z);
    EXPECT_NEAR(z, best.focus, std::max(1e-6 * std::fabs(delta), 2 * delta * delta / 100));
    // At the focus the spot size report sees a point.
    EXPECT_NEAR(spot_size_at(0, best.focus).rms_r, 0, 1e-9);
  }
}

TEST_F(spot_test, pure_defocus_has_the_strehl_ratio_and_rms_of_a_quadratic_wavefront) {
  // Defocus W = PV rho^2 over a uniform circular pupil: RMS PV/sqrt(12) and Strehl ratio
  // (sin(pi PV) / (pi PV))^2. The offsets give about a quarter and half a wave.
  for (double delta : {0.12, 0.24}) {
    SCOPED_TRACE(delta);
    paraboloid(delta);
    ASSERT_EQ(compute(64), 0);
    const spot_focus_figures f = spot_focus_report_figures(1, 0, 0, 0, 0);
    ASSERT_GT(f.pv, 0.1);
    EXPECT_NEAR(f.rms, f.pv / std::sqrt(12.0), 0.01 * f.rms);
    const double a = pi * f.pv;
    EXPECT_NEAR(f.strehl, std::pow(std::sin(a) / a, 2), 0.005);
  }
}

TEST_F(spot_test, refused_and_failing_computations_leave_no_valid_spot_diagram) {
  paraboloid();
  struct refusal {
    double divisions;
    int apod_kind;
    double size;
    int message;
  };
  for (const refusal& r : {refusal{0, 0, 1, msg_no_lattice}, refusal{-2, 0, 1, msg_no_lattice},
                           refusal{17.03, 1, 0, msg_zero_apodisation}}) {
    SCOPED_TRACE(r.message);
    set_analysis_defaults();
    spot_settings->grid_divisions = r.divisions;
    spot_settings->apod_kind = static_cast<byte_t>(r.apod_kind);
    spot_settings->apod_size_x = spot_settings->apod_size_y = r.size;
    ccl_flag_set(flag_spot_diagram_valid);
    recorded_output.clear();
    EXPECT_EQ(compute_spot_diagram(), status_prepared);
    EXPECT_TRUE(reported("formatted", r.message)) << recorded_output;
    EXPECT_FALSE(ccl_flag_test(flag_spot_diagram_valid));
  }
}

TEST_F(spot_test, a_wavelength_without_rays_is_refused_by_the_focus_listing) {
  paraboloid();
  ASSERT_EQ(compute(17.03), 0);
  for (const char* line :
       {"wavefront_focus 1 0", "wavefront_focus 1 -3", "wavefront_focus 1 5000", "wavefront_focus 1 9"}) {
    SCOPED_TRACE(line);
    recorded_output.clear();
    const int status = run(line);
    if (std::string(line) == "wavefront_focus 1 0") {
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_NE(status, 0);
      EXPECT_TRUE(reported("formatted", -2492)) << recorded_output;
    }
  }
}

// Sums gathered batch by batch, the batches splitting each wavelength's rays, against the
// same sums worked out over all rays at once. The values are small integers, so that every sum
// is exact in any order; the extents name the first ray to reach each lattice limit.
TEST_F(spot_test, sums_gathered_in_batches_are_those_of_all_the_rays) {
  ASSERT_GE(spot_wavelength_slots, 2);
  struct row {
    int k, lx, ly;
    double weight, dx, dy, dx_slope, dy_slope, opd, dir_x, dir_y, dir_z, pupil_x, pupil_y;
  };
  const std::vector<row> rows = {
      {0, -2, 0, 1, 1, -2, 3, 0, 1, 1, 0, 2, -3, 1},  {0, 4, -6, 2, 0, 1, -1, 2, -2, 0, 3, 1, 2, 2},
      {0, 4, 6, 1, -3, 0, 1, 1, 4, -1, 1, 0, 4, -2},  {1, 0, 2, 3, 2, 2, 0, -1, 1, 2, -2, 1, 0, 5},
      {1, -8, 2, 1, -1, 3, 2, 0, -3, 1, 1, 1, -6, 0}, {1, -8, -4, 2, 4, -1, -2, 3, 0, 0, 2, -1, 1, -1},
      {1, 8, -4, 1, 0, 0, 1, 1, 2, 3, 0, 2, 2, 2}};
  const int n = static_cast<int>(rows.size());
  for (int b = 0; b < n; ++b) {
    const row& w = rows[static_cast<std::size_t>(b)];
    spot_ray& r = spot_rays[b];
    r = {};
    r.wavelength_index = w.k;
    r.lattice_x = w.lx;
    r.lattice_y = w.ly;
    r.weight = w.weight;
    r.dx = w.dx, r.dy = w.dy, r.dx_slope = w.dx_slope, r.dy_slope = w.dy_slope, r.opd = w.opd;
    r.dir_x = w.dir_x, r.dir_y = w.dir_y, r.dir_z = w.dir_z, r.pupil_x = w.pupil_x, r.pupil_y = w.pupil_y;
    r.count_factor = 1;
  }
  // Every sum by its definition.
  double m[spot_moment_count] = {};
  double v[2][spot_sum_count] = {};
  for (const row& w : rows) {
    const double q = w.weight * w.weight;
    const double d[] = {w.dx, w.dx_slope, w.dy, w.dy_slope};  // x then y: mean, slope
    const int mean[] = {mom_mean_dx, mom_mean_dx_slope, mom_mean_dy, mom_mean_dy_slope};
    const int var[] = {mom_var_dx, mom_var_dx_slope, mom_var_dy, mom_var_dy_slope};
    for (int i = 0; i < 4; ++i) {
      m[mean[i]] += q * d[i];
      m[var[i]] += q * d[i] * d[i];
    }
    m[mom_cov_dx] += q * w.dx * w.dx_slope;
    m[mom_cov_dy] += q * w.dy * w.dy_slope;
    m[mom_weight_sum] += q;
    double* s = v[w.k];
    const double e[] = {w.dir_x, w.dir_y, w.dir_z};
    for (int i = 0; i < 3; ++i) {
      s[sum_e0 + i] += e[i];
      s[sum_e00 + i] += e[i] * e[i];
      s[sum_e0_opd + i] += e[i] * w.opd;
    }
    s[sum_e01] += e[0] * e[1];
    s[sum_e02] += e[0] * e[2];
    s[sum_e12] += e[1] * e[2];
    s[sum_opd] += w.opd;
    s[sum_count_factor2] += 1;
  }
  for_each_batch_kernel([&] {
    spot_ray_sums sums;
    for (const auto& [first, count] : {std::pair{0, 2}, {2, 3}, {5, 0}, {5, 2}}) sums.add(first, count);
    for (int i = 0; i < spot_moment_count; ++i) EXPECT_EQ(sums.moments[i], m[i]) << "moment " << i;
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < spot_sum_count; ++i)
        EXPECT_EQ(sums.wavelengths[static_cast<std::size_t>(k)].v[i], v[k][i]) << "wavelength " << k << ", sum " << i;
    // Wavelength 0: rays 0-2, lattice x from -2 (ray 0) to 4 (rays 1 and 2: the first counts),
    // y from -6 (ray 1) to 6 (ray 2). Wavelength 1: rays 3-6, x from -8 (rays 4 and 5) to 8
    // (ray 6), y from -4 (rays 5 and 6) to 2 (rays 3 and 4).
    struct extent_case {
      int lx_min, lx_max, ly_min, ly_max, ix_min, ix_max, iy_min, iy_max;
      double rho2, px_min, px_max, py_min, py_max;
    };
    const extent_case expected[2] = {{-2, 4, -6, 6, 0, 1, 1, 2, 20, -3, 4, -2, 2},
                                     {-8, 8, -4, 2, 4, 6, 5, 3, 36, -6, 2, -1, 5}};
    for (int k = 0; k < 2; ++k) {
      const spot_pupil_extents& e = sums.extents[static_cast<std::size_t>(k)];
      const extent_case& x = expected[k];
      EXPECT_TRUE(e.any);
      EXPECT_EQ(std::vector<int>({e.lx_min, e.lx_max, e.ly_min, e.ly_max, e.ix_min, e.ix_max, e.iy_min, e.iy_max}),
                std::vector<int>({x.lx_min, x.lx_max, x.ly_min, x.ly_max, x.ix_min, x.ix_max, x.iy_min, x.iy_max}))
          << k;
      EXPECT_EQ(std::vector<double>({e.rho2, e.px_min, e.px_max, e.py_min, e.py_max}),
                std::vector<double>({x.rho2, x.px_min, x.px_max, x.py_min, x.py_max}))
          << k;
    }
  });
}

TEST(profile_width, gaussian_beams_give_their_1_over_e2_diameter) {
  // exp(-2 x^2 / w^2) falls to 1/e^2 at x = w: the width is 2 w, however the samples fall.
  struct beam {
    double w, step, centre;
    int n;
  };
  for (const beam& b : {beam{1.0, 0.01, 0.0, 401}, beam{2.5, 0.05, 0.3, 301}, beam{0.2, 0.001, -0.05, 1001}}) {
    std::vector<double> s(b.n);
    const double start = -(b.n - 1) / 2 * b.step;
    for (int i = 0; i < b.n; ++i) {
      const double x = start + i * b.step - b.centre;
      s[i] = std::exp(-2 * x * x / (b.w * b.w));
    }
    EXPECT_NEAR(profile_width_1e2(b.n, b.step, s.data()), 2 * b.w, 1e-3 * b.w) << b.w;
  }
  const double flat[3] = {0, 0, 0};
  EXPECT_EQ(profile_width_1e2(3, 1.0, flat), 0.0);
  EXPECT_EQ(profile_width_1e2(1, 1.0, flat), 0.0);
}

TEST_F(spot_test, the_perfect_mirror_spreads_light_as_the_airy_pattern) {
  paraboloid();
  ASSERT_EQ(compute(64), 0);
  // NA = sin of the marginal ray: h / (f + h^2 / 4f) with h = 5 and f = 100. The Airy
  // pattern (2 J1(v) / v)^2, v = 2 pi NA r / lambda, falls to 1/e^2 at v = 2.5838: a full
  // width of 0.8225 lambda / NA.
  const double na = 5 / (100 + 25 / 400.0), lambda = wavelength_mm();
  const double half = 5 * airy_radius[0];
  const int n = 101;
  std::vector<double> section(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) section[i] = point_intensity(0, false, 0, -half + i * 2 * half / (n - 1), 0, phase);
  EXPECT_NEAR(profile_width_1e2(n, 2 * half / (n - 1), section.data()), 0.8225 * lambda / na,
              0.01 * 0.8225 * lambda / na);
  // At v = 2.1374 (r = 0.004) the pattern is 0.27864; the 64-division lattice gives 0.27756.
  EXPECT_NEAR(point_intensity(0, false, 0, 0.004, 0, phase), 0.27864, 0.003);
  EXPECT_NEAR(point_intensity(0, false, 0, 0, 0, phase), 1.0, 1e-12);
}

}  // namespace
