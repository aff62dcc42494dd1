// "Ray Analysis" runs the specific plots in place: lens conditions it sets, the nested
// drawing that stores nothing, and the flag cleared on every way out.
#include <cmath>

#include "analysis_plot_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "raytrace/ray_trace.h"

namespace {

class ray_analysis_test : public analysis_plot_test {};

TEST_F(ray_analysis_test, dispatched_plots_keep_the_window_command) {
  plano_convex_singlet();
  // As Update re-runs a ray-analysis window's line: the full clear the plots begin with
  // keeps the line that runs, and they store none of their own.
  gfx_cur->redraw_command = "kept";
  gfx_cur->stored_command = 813;
  ccl_flag_set(flag_window_rerun);
  struct row {
    const char* line;
    int status;
  };
  for (const row r : {row{"pla 2 0 0 0 0 0 0 0 0 0 0 9 1", 0}, row{"pla 3", 0}, row{"pla 4 0 1", 0}, row{"pla 5", 0},
                      row{"pla 7 0 2 0 0 0 0 0 0 0.5", 0}}) {
    EXPECT_EQ(run(r.line), r.status) << r.line;
    EXPECT_EQ(ccl_flag_test(flag_nested_drawing), 0) << r.line;
    EXPECT_EQ(gfx_cur->redraw_command, "kept") << r.line;
    EXPECT_EQ(gfx_cur->stored_command, 813) << r.line;
  }
  ccl_flag_clear(flag_window_rerun);
  EXPECT_EQ(cond_fanr, 9);
  EXPECT_EQ(cond_htnu, 0);  // analysis 3 took the switch's default
}

TEST_F(ray_analysis_test, refused_lateral_colour_clears_the_nested_flag) {
  type({"LEN NEW \"two\"", "WV 0.4861 0.5876", "EBR 10", "NXT", "RD 50", "TH 5", "GLA N15 1.51 1.5", "NXT", "TH 90",
        "END 3"});
  EXPECT_EQ(run("pla 6"), -9998);
  EXPECT_EQ(ccl_flag_test(flag_nested_drawing), 0);
  EXPECT_EQ(run("plr"), 0);
  EXPECT_EQ(gfx_cur->stored_command, 816);
}

TEST_F(ray_analysis_test, conditions_are_set_even_when_nothing_is_drawn) {
  plano_convex_singlet();
  const unsigned before = gfx_cur->list_version;
  EXPECT_EQ(run("pla 9 0 0 0 0 0 0 0 0 0 0 13"), 0);
  EXPECT_EQ(cond_fanr, 13);
  EXPECT_EQ(gfx_cur->list_version, before);
  EXPECT_EQ(run("pla 2 0 0 0 0 0 0 0 0 0 0 0 1"), 0);
  EXPECT_EQ(cond_fanr, 13);  // a count of 0 keeps the lens's own
  EXPECT_EQ(cond_htnu, 1);
}

// Off the axis the tangential fan of the singlet shows coma: its ends are no longer
// opposite, and the reference ray's settings open the stored command, y first.
TEST_F(ray_analysis_test, off_axis_fans_carry_the_field_point) {
  plano_convex_singlet();
  ref_ray_settings[1] = 1;
  ccl_flag_clear(flag_chief_ray_valid);
  ASSERT_EQ(run("plr 0 0 0 0 11"), 0) << printed();
  EXPECT_EQ(gfx_cur->redraw_command.rfind("ref_ray_trace 1.000000 0.000000 0.000000 0.000000 0.000000;", 0), 0u)
      << gfx_cur->redraw_command;
  EXPECT_DOUBLE_EQ(ref_ray_settings[1], 1);
  const std::vector<decoded_item> marks = items(gfx_item_markers, {-1.1, 3.45, -1.1, 1.4});
  ASSERT_GE(marks.size(), 6u);
  const double low = marks[0].points[0].y, high = marks[5].points[0].y;
  EXPECT_GT(std::fabs(low + high), 0.01);
}

}  // namespace
