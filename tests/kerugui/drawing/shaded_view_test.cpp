// The shaded solid drawn into an off-screen window: lit triangles in the model colour where
// the lens is, the background around it, and a fixed scale consumed by the drawing.
#include <algorithm>
#include <array>
#include <memory>

#include <QImage>

#include "Platform/DeviceContext.h"
#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "drawing_fixture.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "lens/preferences.h"
#include "../graphics/offscreen_window.h"

namespace {

constexpr int width = 1000, height = 625;

class shaded_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    window_.attach(width, height);
    create_graphics_palette(KERU_SOURCE_DIR "/public/ccl/palette.txt", false);
  }
  void TearDown() override {
    gfx_reset_subsystem();
    drawing_test::TearDown();
  }
  void repaint() {
    gfx_fill_background(*window_.dc);
    gfx_replay(*window_.dc, 0);
  }
  platform::Colour painted(int x, int y) {
    repaint();
    return window_.dc->pixel({x, y});
  }
  platform::Colour painted_pixel(int x, int y) {
    if (x == 0 && y == 0) repaint();
    return window_.dc->pixel({x, y});
  }
  offscreen_window window_;
};

// The fixed-function light of a window's context: ambient 0.2 of the material colour and the
// full colour times the cosine of the normal against the light along +z, clamped at 255.
int lit(int colour, double cosine) { return std::min(255, static_cast<int>(colour * (0.2 + cosine) + 0.5)); }

TEST_F(shaded_test, the_singlet_is_lit_in_the_model_colour_and_the_window_around_it_stays_clear) {
  struct colour_case {
    std::vector<std::string> conditions;
    int r, g, b;
  };
  const colour_case cases[] = {{{}, 175, 185, 250}, {{"DLSR 40", "DLSG 80", "DLSB 120"}, 40, 80, 120}};
  for (const auto& c : cases) {
    singlet();
    type(c.conditions);
    // Seen along the axis the front surface's middle faces the light and the viewer.
    type({"DLVA 0", "DLHA 0"});
    ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 0"), 0);
    EXPECT_EQ(gfx_windows[1].gl_list_count, 1);
    const platform::Colour middle = painted(width / 2, static_cast<int>(height * (1 - 0.44)));
    EXPECT_NEAR(platform::red_of(middle), lit(c.r, 1), 2);
    EXPECT_NEAR(platform::green_of(middle), lit(c.g, 1), 2);
    EXPECT_NEAR(platform::blue_of(middle), lit(c.b, 1), 2);
    EXPECT_EQ(painted(5, height - 5), platform::rgb(0, 0, 0));
  }
}

// One triangle in the plane z = 0 around the axis, in place of the drawn mesh, rendered again
// in the singlet's frame: wound anticlockwise it faces the viewer on the axis, clockwise it
// turns its back.
TEST_F(shaded_test, a_face_turned_away_from_the_viewer_is_not_drawn) {
  struct winding_case {
    bool facing;
    std::array<point3, 3> corners;
  };
  const winding_case cases[] = {{true, {{{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}}},
                                {false, {{{-5, -5, 0}, {0, 5, 0}, {5, -5, 0}}}}};
  for (const auto& c : cases) {
    singlet();
    type({"DLVA 0", "DLHA 0"});
    ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 0"), 0);
    ASSERT_EQ(gfx_clear(1), 0);
    solid_mesh_buffers& m = solid_mesh;
    ASSERT_GE(m.capacity, 3);
    for (std::size_t k = 0; k < 3; ++k) {
      m.vertices[k] = c.corners[k];
      m.colours[k] = 0;
    }
    m.faces[0] = {0, 1, 2, 2};
    m.vertices_in_use = 3;
    m.faces_in_use = 1;
    m.with_normals = false;
    draw_shaded_solid_model();
    const platform::Colour middle = painted(width / 2, static_cast<int>(height * (1 - 0.44)));
    if (c.facing) EXPECT_NEAR(platform::blue_of(middle), lit(250, 1), 2);
    else EXPECT_EQ(middle, platform::rgb(0, 0, 0));
  }
}

// Seen from the side, the default rays run from the lens to the focus in the pen colours
// in lists of their own; where the lens is in front of them it hides them.
TEST_F(shaded_test, rays_are_drawn_over_the_shaded_solid_where_it_does_not_hide_them) {
  singlet();
  type({"DLVA 0", "DLHA 90"});
  ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 0"), 0);
  std::vector<platform::Colour> bare;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) bare.push_back(painted_pixel(x, y));
  ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 1"), 0);
  // The model and one list per default bundle that has rays (two of the three).
  EXPECT_EQ(gfx_windows[1].gl_list_count, 1 + 2);
  repaint();
  int ray_pixels = 0, lens_pixels = 0, painted_over_lens = 0;
  std::size_t k = 0;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2, ++k) {
      const platform::Colour now = window_.dc->pixel({x, y}), before = bare[k];
      if (before != platform::rgb(0, 0, 0)) ++lens_pixels;
      if (now == before) continue;
      ++ray_pixels;
      if (before != platform::rgb(0, 0, 0)) ++painted_over_lens;
    }
  EXPECT_GT(lens_pixels, 1000);
  EXPECT_GT(ray_pixels, 200);
  // Only where a ray meets the lens's outline can it share the lens's depth.
  EXPECT_LT(painted_over_lens, 10);
}

TEST_F(shaded_test, a_fixed_scale_applies_to_one_shaded_drawing) {
  singlet();
  ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 0, 10"), 0);
  EXPECT_EQ(pref_real(0), 0.0);
  EXPECT_EQ(pref_real(1), 10.0);
}

}  // namespace
