// Ray intercept fans of a plano-convex singlet, read back from the picture, against an
// independent meridional trace; ray counts, scales and the stored redraw command.
#include <cmath>
#include <numbers>
#include <set>

#include "anagraphics/anagraphics.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "analysis_plot_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "meridional_trace.h"

namespace {

// Curved side first: f = R / (n - 1) = 100 with the principal plane at the curved vertex,
// so the back focus behind the flat side is f - t / n.
constexpr double back_focus = 100 - 5 / 1.5;

// Transverse aberration at the paraxial focus of a ray parallel to the axis at height h.
double transverse_aberration(double h) {
  const std::vector<meridional_surface> lens = {{0, 50, 1.5}, {5, 0, 1.0}};
  const meridional_ray r = trace_meridional({h, -1, 0, 1}, lens, 1.0, 5 + back_focus);
  EXPECT_TRUE(r.good);
  return r.y;
}

class ray_fans_test : public analysis_plot_test {
 protected:
  static user_limits tangential_window() {
    return pupil_symmetry ? user_limits{-1.2, 2.6, -1.1, 1.4} : user_limits{-1.1, 3.45, -1.1, 1.4};
  }
};

TEST_F(ray_fans_test, on_axis_intercepts_follow_the_exact_trace_of_the_singlet) {
  plano_convex_singlet();
  EXPECT_NEAR(surface(2).TH, back_focus, 1e-6);
  cond_fanr = 11;
  ASSERT_EQ(run("plr 0 1 0 0 0"), 0) << printed();
  const double scale = pref_real(pref_graphics_current_scale);
  const double margin = std::fabs(transverse_aberration(10));
  // The thin-lens third order (shape factor 1, position factor -1, n 1.5) gives the
  // longitudinal aberration h^2 / (8 f n (n - 1)) x 7 = 1.1667 and TSA = LSA h / f = 0.1167;
  // the exact trace adds the higher orders.
  EXPECT_NEAR(margin, 0.1167, 0.006);
  // The automatic scale is the next 1-2-5 value at or above the largest intercept.
  EXPECT_GE(scale, margin);
  EXPECT_LT(scale, 2.5 * margin);

  // Markers stand on the traced rays themselves: every second ray of eleven, tangential
  // fan first. A device unit is 1/5000 of the value range.
  const std::vector<decoded_item> marks = items(gfx_item_markers, tangential_window());
  ASSERT_GE(marks.size(), 6u);
  for (int j = 0; j < 6; ++j) {
    const double u = -1 + 0.4 * j;
    ASSERT_EQ(marks[j].points.size(), 1u);
    EXPECT_NEAR(marks[j].points[0].x, u, 3e-4);
    EXPECT_NEAR(marks[j].points[0].y * scale, transverse_aberration(10 * u), 5e-4 * scale) << "pupil " << u;
  }
}

// With real reference rays (RAIM 2) the fans run over where the rays cross the stop, in
// aperture radii: on the singlet, whose stop is its first surface, that is the pupil
// coordinate itself, and the intercepts are those of the exact trace.
TEST_F(ray_fans_test, real_reference_rays_plot_over_the_stop_coordinate) {
  plano_convex_singlet("RAIM 2");
  ASSERT_EQ(ray_aim_mode, 2);
  cond_fanr = 11;
  ASSERT_EQ(run("plr 0 1 0 0 0"), 0) << printed();
  const double scale = pref_real(pref_graphics_current_scale);
  const std::vector<decoded_item> marks = items(gfx_item_markers, tangential_window());
  ASSERT_GE(marks.size(), 6u);
  for (int j = 0; j < 6; ++j) {
    const double u = -1 + 0.4 * j;
    ASSERT_EQ(marks[j].points.size(), 1u);
    EXPECT_NEAR(marks[j].points[0].x, u, 1e-3);
    EXPECT_NEAR(marks[j].points[0].y * scale, transverse_aberration(10 * u), 1e-3 * scale) << "pupil " << u;
  }
}

TEST_F(ray_fans_test, ray_count_is_raised_to_an_odd_number_of_at_least_seven) {
  plano_convex_singlet();
  struct row {
    int fanr;
    int rays;
  };
  for (const row r : {row{4, 7}, row{8, 9}, row{21, 21}}) {
    cond_fanr = r.fanr;
    ASSERT_EQ(run("plr 0 1"), 0) << printed();
    const std::vector<decoded_item> fans = curves(tangential_window(), 20);
    ASSERT_FALSE(fans.empty());
    std::set<long> columns;
    for (const user_point& p : fans.front().points) columns.insert(std::lround(p.x * 1000));
    // Five evaluation points per interval between the rays, the last ray included.
    EXPECT_EQ(static_cast<int>(columns.size()), (r.rays - 1) * 5 + 1) << "FANR " << r.fanr;
  }
}

TEST_F(ray_fans_test, given_scale_is_used_and_a_preset_serves_once) {
  plano_convex_singlet();
  ASSERT_EQ(run("plr 0 0 0.05"), 0);
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_current_scale), 0.05);
  set_pref_real(pref_graphics_scale, 2);
  ASSERT_EQ(run("plr"), 0);
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_current_scale), 2);
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_scale), 0);
}

TEST_F(ray_fans_test, redraw_command_is_stored_only_for_a_whole_window_drawing) {
  plano_convex_singlet();
  ASSERT_EQ(run("plr 0 0 0.05"), 0);
  EXPECT_EQ(gfx_cur->stored_command, 816);
  ASSERT_EQ(gfx_cur->stored_args.size(), 11u);
  EXPECT_EQ(gfx_cur->stored_args[0].value.i, 2);
  EXPECT_DOUBLE_EQ(gfx_cur->stored_args[9].value.d, 0.05);
  EXPECT_EQ(gfx_cur->redraw_command.rfind(
                "ref_ray_trace 0.000000 0.000000 0.000000 0.000000 0.000000;plot_ray_intercepts 0 0 0.05", 0),
            0u)
      << gfx_cur->redraw_command;
  EXPECT_NE(gfx_cur->redraw_command.find(";ref_ray_trace Trr_fby Trr_fbx Trr_fbz Trr_fyrf Trr_fxrf;"),
            std::string::npos);

  struct condition {
    const char* what;
    void (*set)();
  };
  const condition conditions[] = {
      {"nested drawing", [] { ccl_flag_set(flag_nested_drawing); }},
      {"re-run", [] { ccl_flag_set(flag_window_rerun); }},
      {"partial viewport",
       [] {
         gfx_view_rect v{0, 0.5, 0, 1, 0};
         gfx_window(1, 1, v);
       }},
      {"autoclear off", [] { set_pref_bool(pref_graphics_autoclear, 0); }},
  };
  for (const condition& c : conditions) {
    gfx_cur->redraw_command.clear();
    gfx_cur->stored_command = -1;
    c.set();
    ASSERT_EQ(run("plr 0 0 0.05"), 0) << c.what;
    EXPECT_TRUE(gfx_cur->redraw_command.empty()) << c.what;
    EXPECT_EQ(gfx_cur->stored_command, -1) << c.what;
    for (int flag : {7, 89}) ccl_flag_clear(flag);
    gfx_view_rect whole{0, 1, 0, 1, 0};
    gfx_window(1, 1, whole);
    set_pref_bool(pref_graphics_autoclear, 1);
  }
}

TEST_F(ray_fans_test, held_window_refuses_the_plot) {
  plano_convex_singlet();
  gfx_cur->held = true;
  EXPECT_EQ(run("plr"), -217);
  gfx_cur->held = false;
}

}  // namespace
