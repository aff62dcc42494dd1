// The shaded solid drawn into an off-screen window: lit triangles in the model colour where
// the lens is, the background around it, and a fixed scale consumed by the drawing.
#include <algorithm>
#include <memory>

#include <QImage>

#include "Platform/DeviceContext.h"
#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "lens/preferences.h"

namespace {

constexpr int width = 1000, height = 625;

class shaded_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    bitmap_ = std::make_unique<platform::Bitmap>(width, height, platform::rgb(0, 0, 0));
    dc_ = std::make_unique<platform::DeviceContext>(&bitmap_->image());
    gfx_window_attach(1, width, height, platform::no_window, dc_.get());
    gfx_set_output_window(1);
  }
  void TearDown() override {
    gfx_reset_subsystem();
    drawing_test::TearDown();
  }
  platform::Colour painted(int x, int y) {
    gfx_fill_background(*dc_);
    gfx_replay(*dc_, 0);
    return dc_->pixel({x, y});
  }
  std::unique_ptr<platform::Bitmap> bitmap_;
  std::unique_ptr<platform::DeviceContext> dc_;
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

TEST_F(shaded_test, a_fixed_scale_applies_to_one_shaded_drawing) {
  singlet();
  ASSERT_EQ(run("draw 3, 0, 0, 0, 0, 0, 10"), 0);
  EXPECT_EQ(pref_real(0), 0.0);
  EXPECT_EQ(pref_real(1), 10.0);
}

}  // namespace
