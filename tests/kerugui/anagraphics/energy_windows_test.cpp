// The energy, transfer-function and line-spread windows of the plano-convex singlet, read
// back from the display list: how counts and scales follow from the arguments, which regime
// the transfer function takes, and the rows the windows store.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "analysis_plot_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"

namespace {

// The energy frame's box window, over the whole picture.
constexpr user_limits box_window{-0.2, 1.15, -0.2, 1.3};

class energy_windows_test : public analysis_plot_test {
 protected:
  void SetUp() override {
    analysis_plot_test::SetUp();
    plano_convex_singlet();
    if (spot_rays == nullptr) {
      ASSERT_EQ(alloc_spot_store(), 0);
    }
  }
  // The curves drawn (at least min_points), a long one joined again where the list recorded
  // it in pieces (each piece starts where the one before ended).
  static std::vector<std::size_t> curve_lengths(std::size_t min_points) {
    std::vector<std::size_t> out;
    user_point end{1e9, 1e9};
    for (const decoded_item& d : curves(box_window, min_points)) {
      const user_point& p = d.points.front();
      if (!out.empty() && std::fabs(p.x - end.x) < 1e-9 && std::fabs(p.y - end.y) < 1e-9)
        out.back() += d.points.size() - 1;
      else out.push_back(d.points.size());
      end = d.points.back();
    }
    return out;
  }
  static std::size_t longest_curve(std::size_t min_points = 50) {
    const std::vector<std::size_t> n = curve_lengths(min_points);
    return n.empty() ? 0 : *std::max_element(n.begin(), n.end());
  }
  static std::size_t curve_count(std::size_t min_points) {
    const std::vector<std::size_t> n = curve_lengths(50);
    return static_cast<std::size_t>(std::count_if(n.begin(), n.end(), [&](std::size_t k) { return k >= min_points; }));
  }
  static bool has_part(const std::string& part) {
    const std::vector<std::string> all = texts();
    return std::any_of(all.begin(), all.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  static double current_scale() { return pref_real(pref_graphics_current_scale); }
};

TEST_F(energy_windows_test, diffraction_radius_rounds_up_and_ring_samples_are_raised_to_even) {
  // Half the given diameter, rounded up to 2, 5 or 10 in its decade.
  const struct {
    const char* diameter;
    double scale;
  } scales[] = {{"0.0274", 0.02}, {"0.1", 0.05}, {"0.102", 0.1}};
  for (const auto& c : scales) {
    ASSERT_EQ(run(std::string("plot_rad_energy_dist dif 0 0 1 0.0 ") + c.diameter + " 24"), 0) << printed();
    EXPECT_NEAR(current_scale(), c.scale, 1e-12) << c.diameter;
  }
  // n samples give n/2 + 1 ring values, drawn with 5 steps between them: 5 becomes 6, and
  // fewer than 4 means 24.
  const struct {
    int samples;
    std::size_t points;
  } rings[] = {{5, 3 * 5 + 1}, {2, 12 * 5 + 1}, {8, 4 * 5 + 1}};
  for (const auto& c : rings) {
    ASSERT_EQ(run("plot_rad_energy_dist dif 0 0 1 0.0 0.05 " + std::to_string(c.samples)), 0) << printed();
    EXPECT_EQ(longest_curve(10), c.points) << c.samples;
  }
  // Diffraction keeps no redraw row of its own.
  EXPECT_NE(gfx_cur->stored_command, 846);
}

TEST_F(energy_windows_test, geometric_energy_stores_the_settings_row_and_the_form_raises_few_points) {
  ASSERT_EQ(run("plot_rad_energy_dist geo smo 0.0 8 0 1"), 0) << printed();
  EXPECT_EQ(longest_curve(10), 8u * 5 + 1);
  EXPECT_EQ(gfx_cur->stored_command, 846);
  EXPECT_EQ(gfx_cur->stored_arg_count, 6);
  EXPECT_EQ(gfx_cur->stored_args.at(0).value.i, 2);
  EXPECT_EQ(gfx_cur->stored_args.at(3).value.i, 8);
  // From the form, 3 points are too few: 12 are drawn, and the form's row stays.
  ASSERT_EQ(run("plot_ensquared_energy 0 0.0 10 0"), 0) << printed();
  EXPECT_EQ(gfx_cur->stored_args.at(0).value.i, 3);
  ASSERT_EQ(run("energy_settings 2 0 0 3 0.0 0.0"), 0) << printed();
  EXPECT_EQ(longest_curve(10), 12u * 5 + 1);
  EXPECT_EQ(gfx_cur->stored_args.at(0).value.i, 3);
  EXPECT_FALSE(ccl_flag_test(flag_nested_drawing));
}

TEST_F(energy_windows_test, transfer_function_samples_set_the_spline_steps_and_markers_pick_curves) {
  // 11 samples: 100/10 + 0.5 gives 10 steps between samples; 30 samples: 5.
  ASSERT_EQ(run("plm tfr mon 1 0.0 100 0 11 No"), 0) << printed();
  EXPECT_EQ(longest_curve(), 10u * 10 + 1);
  EXPECT_EQ(curve_count(50), 2u);
  ASSERT_EQ(run("plm tfr mon 1 0.0 100 0 30 No"), 0) << printed();
  EXPECT_EQ(longest_curve(), 29u * 5 + 1);
  // A negative marker draws the x curve alone; the reference adds a third.
  ASSERT_EQ(run("plm tfr mon 1 0.0 100 -1 21 No"), 0) << printed();
  EXPECT_EQ(curve_count(50), 1u);
  ASSERT_EQ(run("plm tfr mon 1 0.0 100 0 21 Yes"), 0) << printed();
  EXPECT_EQ(curve_count(50), 3u);
  EXPECT_EQ(gfx_cur->stored_command, 819);
  EXPECT_EQ(gfx_cur->stored_arg_count, 14);
  EXPECT_NEAR(current_scale(), 100, 1e-9);
}

TEST_F(energy_windows_test, wavefront_limit_chooses_diffraction_or_geometric_curves) {
  ASSERT_EQ(run("plm tfr mon 1 0.0 50 0 21 No"), 0) << printed();
  ASSERT_GT(std::fabs(spot_opd_pv), 1e-3);
  spot_settings_record& s = spot_settings_in_force();
  const double limit = s.mtf_pv_limit;
  for (const auto& [factor, title] :
       {std::pair<double, const char*>{1.001, "diffraction MTF"}, {0.999, "geometric MTF"}}) {
    s.mtf_pv_limit = std::fabs(spot_opd_pv) * factor;
    ASSERT_EQ(run("plm tfr mon 1 0.0 50 0 21 No"), 0) << printed();
    EXPECT_TRUE(has_part(title)) << title;
  }
  s.mtf_pv_limit = limit;
}

TEST_F(energy_windows_test, through_focus_without_a_frequency_takes_a_tenth_of_the_rounded_cut_off) {
  ASSERT_EQ(run("plm tfr mon 1 0.0 50 0 21 No"), 0) << printed();
  spot_settings_record& s = spot_settings_in_force();
  const double frequency = s.mtf_frequency;
  s.mtf_frequency = 0;
  spot_cutoff_x[spot_wavelength] = 180;
  spot_cutoff_y[spot_wavelength] = 220;
  ASSERT_EQ(run("plm tfo mon 1 0 0.5 0 7 No"), 0) << printed();
  EXPECT_TRUE(has_part("through-focus MTF at 20")) << printed();
  s.mtf_frequency = 25;
  ASSERT_EQ(run("plm tfo mon 1 0 0.5 0 7 No"), 0) << printed();
  EXPECT_TRUE(has_part("through-focus MTF at 25"));
  s.mtf_frequency = frequency;
}

TEST_F(energy_windows_test, line_spread_width_and_scale_come_from_the_largest_ray_offset) {
  // Curve set 2: two line spreads and two knife edges of 41 samples, 8 steps between.
  ASSERT_EQ(run("plot_geometric_lsf 2 0 0 0.0 201"), 0) << printed();
  EXPECT_EQ(curve_count(41 * 8 - 7), 4u);
  EXPECT_EQ(gfx_cur->stored_command, 844);
  EXPECT_EQ(gfx_cur->stored_arg_count, 9);
  // A negative scale is taken as its size, and stored so.
  ASSERT_EQ(run("plot_geometric_lsf 0 -0.05 0 0.0 201"), 0) << printed();
  EXPECT_NEAR(current_scale(), 0.05, 1e-12);
  EXPECT_NEAR(gfx_cur->stored_args.at(4).value.d, 0.05, 1e-12);
  EXPECT_EQ(curve_count(41 * 8 - 7), 2u);
  // One bin would leave the automatic smoothing width nothing to span: it draws all the same.
  ASSERT_EQ(run("plot_geometric_lsf 1 0 0 0.0 1"), 0) << printed();
  EXPECT_EQ(curve_count(41 * 8 - 7), 2u);
}

}  // namespace
