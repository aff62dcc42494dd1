// The spot display over a spot store filled by hand: one pen and one marker call per
// wavelength that has rays, markers where the rays are, the automatic 1-2-5 scale, the Airy
// circle, and the stored redraw command that names the plain command under the front end's row.
#include <cmath>
#include <vector>

#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "analysis_plot_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "graphics/list_items.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace {

// The spot frame's square -1..1 sits in the equal-aspect window around x -1.2..1.2,
// y -1.1..1.4 of a whole 1000 x 625 window: x +-1.25 / 0.618034, y about 0.15 with the
// picture's own aspect.
constexpr double half_width = 1.25 / 0.618034, half_height = half_width * 0.625;
constexpr user_limits spot_window{-half_width, half_width, 0.15 - half_height, 0.15 + half_height};

struct injected_ray {
  int wavelength;  // 0-based
  double x, y;
};

class spot_display_test : public analysis_plot_test {
 protected:
  // Rays stored in wavelength order, measured from the chief ray (reference chr).
  static void inject(const std::vector<injected_ray>& rays) {
    if (spot_rays == nullptr) {
      ASSERT_EQ(alloc_spot_store(), 0);
    }
    if (spot_capacity < static_cast<int>(rays.size())) {
      ASSERT_EQ(resize_spot_store(static_cast<int>(rays.size())), 0);
    }
    for (int k = 0; k < spot_wavelength_slots; ++k) spot_counts[k] = 0;
    spot_ray_count = static_cast<int>(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i) {
      spot_ray& r = spot_rays[i];
      r = spot_ray{};
      r.dx = rays[i].x;
      r.dy = rays[i].y;
      r.wavelength_index = rays[i].wavelength;
      ++spot_counts[rays[i].wavelength];
    }
    spot_half_pupil = 0;
    airy_radius[spot_wavelength] = 0.005;
    ccl_flag_set(flag_spot_diagram_valid);
  }
};

TEST_F(spot_display_test, each_wavelength_with_rays_takes_the_next_pen_and_one_marker_call) {
  plano_convex_singlet();
  spot_settings_in_force().sdsa = 0;
  inject({{0, 0.01, 0.02},
          {0, -0.01, 0.02},
          {0, 0.0, -0.03},
          {0, 0.005, 0.0},
          {2, 0.04, 0.0},
          {2, -0.04, 0.01},
          {2, 0.0, 0.0},
          {2, 0.02, -0.02},
          {2, -0.02, 0.02}});
  ASSERT_EQ(run("pls chr sym 0 0.05"), 0) << printed();
  std::vector<int> kinds, pens_before;
  int colour_steps = 0;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code == gfx_item_colour) ++colour_steps;
    if (item.code != gfx_item_markers) continue;
    kinds.push_back(item.payload.at(0) >> 8);
    pens_before.push_back(colour_steps);
  }
  // Wavelength 2 has no rays: no pen, no markers; wavelengths 1 and 3 carry symbols 1 and 5.
  ASSERT_EQ(kinds, (std::vector<int>{1, 5}));
  EXPECT_EQ(pens_before[1] - pens_before[0], 1);
  const std::vector<decoded_item> marks = items(gfx_item_markers, spot_window);
  ASSERT_EQ(marks[0].points.size(), 4u);
  ASSERT_EQ(marks[1].points.size(), 5u);
  EXPECT_NEAR(marks[0].points[2].y, -0.6, 1e-3);
  EXPECT_NEAR(marks[1].points[0].x, 0.8, 1e-3);
  EXPECT_NEAR(marks[1].points[1].y, 0.2, 1e-3);
}

TEST_F(spot_display_test, the_automatic_scale_is_the_next_1_2_5_value_above_the_largest_offset) {
  plano_convex_singlet();
  spot_settings_in_force().sdsa = 0;
  const struct {
    double offset, scale;
  } cases[] = {{0.0123, 0.02}, {0.03, 0.05}, {0.7, 1.0}, {1.0, 1.0}, {10.0, 10.0}, {-0.15, 0.2}};
  for (const auto& c : cases) {
    inject({{0, 0.001, c.offset}, {0, c.offset / 2, 0.0}});
    ASSERT_EQ(run("pls chr spt 0 0"), 0) << printed();
    EXPECT_NEAR(pref_real(pref_graphics_current_scale), c.scale, 1e-12) << c.offset;
  }
  // No rays at all: the smallest scale allowed.
  inject({});
  ASSERT_EQ(run("pls chr spt 0 0"), 0) << printed();
  EXPECT_NEAR(pref_real(pref_graphics_current_scale), 1e-10, 1e-22);
  // A preset graphics scale serves one automatic plot and is used up; a given scale wins.
  inject({{0, 0.0123, 0.0}});
  set_pref_real(pref_graphics_scale, 0.5);
  ASSERT_EQ(run("pls chr spt 0 0"), 0) << printed();
  EXPECT_EQ(pref_real(pref_graphics_current_scale), 0.5);
  EXPECT_EQ(pref_real(pref_graphics_scale), 0.0);
  ASSERT_EQ(run("pls chr spt 0 0.25"), 0) << printed();
  EXPECT_EQ(pref_real(pref_graphics_current_scale), 0.25);
}

TEST_F(spot_display_test, the_airy_circle_is_drawn_in_pen_1_only_inside_the_scale) {
  plano_convex_singlet();
  inject({{0, 0.001, 0.001}});
  spot_settings_in_force().sdsa = 1;
  ASSERT_EQ(run("pls abs spt 0 0.01"), 0) << printed();
  // The frame's lines have at most 5 points; the circle is recorded in pieces that share
  // their joints.
  std::vector<coloured_polyline> pieces;
  for (const coloured_polyline& p : coloured_polylines(spot_window))
    if (p.points.size() > 5) pieces.push_back(p);
  ASSERT_FALSE(pieces.empty());
  std::vector<user_point> circle;
  for (const coloured_polyline& p : pieces) {
    EXPECT_EQ(p.colour, 1);
    EXPECT_EQ(p.fill, 0);
    circle.insert(circle.end(), p.points.begin() + (circle.empty() ? 0 : 1), p.points.end());
  }
  ASSERT_EQ(circle.size(), 361u);
  // Radius 0.005 / 0.01 of the square, about the plot origin even in image coordinates.
  for (const user_point& p : circle) EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-3);
  EXPECT_NEAR(circle.front().x, circle.back().x, 1e-9);
  EXPECT_NEAR(circle.front().y, circle.back().y, 1e-9);

  // With the automatic scale the circle sets the scale when it is the larger.
  ASSERT_EQ(run("pls chr spt 0 0"), 0) << printed();
  EXPECT_NEAR(pref_real(pref_graphics_current_scale), 0.005, 1e-12);
  // Beyond a given scale it is left out.
  ASSERT_EQ(run("pls chr spt 0 0.004"), 0) << printed();
  for (const coloured_polyline& p : coloured_polylines(spot_window)) EXPECT_LE(p.points.size(), 5u);
}

TEST_F(spot_display_test, the_window_keeps_the_plain_command_under_the_front_ends_row) {
  plano_convex_singlet();
  inject({{0, 0.01, 0.0}});
  ASSERT_EQ(run("plot_spot_diagram chr sym 0.5 0.02"), 0) << printed();
  EXPECT_EQ(gfx_cur->stored_command, 817);
  ASSERT_EQ(gfx_cur->stored_arg_count, 10);
  const std::vector<ccl_value>& v = gfx_cur->stored_args;
  EXPECT_EQ(v[0].value.i, 1);
  EXPECT_EQ(v[1].value.i, 1);
  EXPECT_EQ(v[2].origin, 0);
  EXPECT_EQ(v[3].value.i, 1);
  EXPECT_EQ(v[6].value.d, 0.5);
  EXPECT_EQ(v[9].value.d, 0.02);
  EXPECT_EQ(
      gfx_cur->redraw_command.rfind("ref_ray_trace 0.000000 0.000000 0.000000 0.000000 0.000000;plot_spot_diagram ", 0),
      0u)
      << gfx_cur->redraw_command;

  // The front end's display sets the Airy switch and stores nothing; the window keeps its line.
  const std::string kept = gfx_cur->redraw_command;
  spot_settings_in_force().sdsa = 0;
  ASSERT_EQ(run("spot_display 1 0 0 0 0 0 0 0 0 0.05 1"), 0) << printed();
  EXPECT_EQ(spot_settings_in_force().sdsa, 1);
  EXPECT_EQ(gfx_cur->redraw_command, kept);
  EXPECT_EQ(pref_real(pref_graphics_current_scale), 0.05);
}

}  // namespace
