// Full scales of plot axes and the plot windows fitted to the viewport's shape.
#include <cmath>

#include "anagraphics/anagraphics.h"
#include "anagraphics/plot_frames.h"
#include "analysis_plot_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace {

class axis_scale_test : public analysis_plot_test {};

TEST_F(axis_scale_test, mantissa_rules_round_up_to_1_2_5_to_nearest_or_down) {
  struct row {
    double extent;
    double up, nearest, down;  // modes 1, 3, 2
  };
  const row rows[] = {
      {0.3, 0.5, 0.3, 0.3},          {2.5, 5, 3, 2},
      {999, 1000, 1000, 900},        {1, 1, 1, 1},
      {0.0031, 0.005, 0.003, 0.003}, {0.0101, 0.02, 0.01, 0.01},
      {0.0095, 0.01, 0.01, 0.009},   {-7, 10, 7, 7},
  };
  for (const row& r : rows) {
    EXPECT_NEAR(axis_nice_scale(r.extent, 1), r.up, 1e-12 * r.up) << r.extent;
    EXPECT_NEAR(axis_nice_scale(r.extent, 3), r.nearest, 1e-12 * r.nearest) << r.extent;
    EXPECT_NEAR(axis_nice_scale(r.extent, 2), r.down, 1e-12 * r.down) << r.extent;
    EXPECT_NEAR(pref_real(pref_graphics_current_scale), r.down, 1e-12 * r.down);
  }
  EXPECT_DOUBLE_EQ(axis_nice_scale(0, 1), 1e-10);  // the default minimum
  set_pref_real(pref_graphics_minimum_scale, 0.5);
  EXPECT_DOUBLE_EQ(axis_nice_scale(0.01, 1), 0.5);
}

TEST_F(axis_scale_test, preset_scale_serves_one_plot_and_mode_10_keeps_it) {
  set_pref_real(pref_graphics_scale, -0.25);
  EXPECT_DOUBLE_EQ(axis_nice_scale(3, 10), 5);  // not used, not cleared
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_scale), -0.25);
  EXPECT_DOUBLE_EQ(axis_nice_scale(3, 1), 0.25);
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_current_scale), 0.25);
  EXPECT_DOUBLE_EQ(pref_real(pref_graphics_scale), 0);
  EXPECT_DOUBLE_EQ(axis_nice_scale(3, 1), 5);
}

// The plot window -1.2..1.2 x -1.1..1.4 fitted to viewports of three shapes: the
// golden-section factor 0.618034 relates the viewport's shape to the window's. (With the
// equal-scale flag the window services widen the result further to the picture's aspect.)
TEST_F(axis_scale_test, equal_scale_window_follows_the_viewport_shape) {
  struct row {
    gfx_view_rect viewport;
    double x0, x1, y0, y1;
  };
  const row rows[] = {
      {{0, 1, 0, 1, 0}, -2.0225, 2.0225, -1.1, 1.4},
      {{0, 1, 0, 0.5, 0}, -4.0451, 4.0451, -1.1, 1.4},
      {{0.25, 0.75, 0, 1, 0}, -1.2, 1.2, -1.3333, 1.6333},
  };
  for (const row& r : rows) {
    gfx_view_rect v = r.viewport;
    gfx_window(1, 1, v);
    set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 0);
    gfx_view_rect u;
    gfx_window(2, 2, u);
    EXPECT_NEAR(u.x_min, r.x0, 1e-4);
    EXPECT_NEAR(u.x_max, r.x1, 1e-4);
    EXPECT_NEAR(u.y_min, r.y0, 1e-4);
    EXPECT_NEAR(u.y_max, r.y1, 1e-4);
  }
}

TEST_F(axis_scale_test, markers_legends_and_unit_labels) {
  const int markers[] = {1, 3, 5, 2, 4, 6, 7, 12};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(wavelength_marker(k < 8 ? k : 12), markers[k - 1]) << k;
  EXPECT_EQ(marker_escape(3), "@3");
  EXPECT_EQ(marker_escape(10), "@j");
  type({"LEN NEW \"legend\"", "WV 0.4861 0.5876 0.6563"});
  // Each marker of several in the colour its wavelength's curve takes next, by an escape
  // ("\f" and the colour's digit) that draws nothing itself.
  std::string coloured = "WV1-3 ";
  for (int k = 0; k < 3; ++k)
    coloured += std::string{'\f', static_cast<char>('0' + gfx_peek_colour(k))} + marker_escape(markers[k]);
  EXPECT_EQ(wavelength_legend(1), coloured);
  EXPECT_EQ(wavelength_legend(2), coloured);
  current_wavelength = 1;
  EXPECT_EQ(wavelength_legend(0), "WV2 @3");
  struct unit {
    double mm;
    const char* label;
  };
  for (const unit& u :
       {unit{1, "mm"}, unit{10, "cm"}, unit{25.4, "in"}, unit{0.001, "@vm"}, unit{1000, "m"}, unit{2, ""}}) {
    lens_unit_mm = u.mm;
    EXPECT_EQ(lens_unit_label(), u.label) << u.mm;
  }
}

}  // namespace
