// Marker cells keep their pixel shape; lines of text are trimmed to what lies inside.

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/glyph_limits.h"

namespace {

TEST(marker_cell, EqualScalesTakeTheSmallerViewportExtent) {
  gfx_marker_frame f;
  f.vx0 = 0;
  f.vx1 = 0.5;
  f.equal_scales = true;
  f.clip = {100, 9900, 50, 4950};
  gfx_text_geometry g;
  g.slanted = true;
  const auto r = gfx_marker_cell(f, 10, g);
  // 0.8 * 10 glyph scale over half the width: 4 device units per glyph unit both ways.
  EXPECT_DOUBLE_EQ(g.along_x, 4);
  EXPECT_DOUBLE_EQ(g.across_y, -4);
  EXPECT_EQ(g.along_y, 0);
  EXPECT_EQ(g.across_x, 0);
  EXPECT_FALSE(g.slanted);
  EXPECT_DOUBLE_EQ(r.margin_across, 88);
  EXPECT_DOUBLE_EQ(r.symbol_box.left, 188);
  EXPECT_DOUBLE_EQ(r.symbol_box.right, 9812);
  EXPECT_DOUBLE_EQ(r.symbol_box.top, 94);
  EXPECT_DOUBLE_EQ(r.symbol_box.bottom, 4906);
}

TEST(marker_cell, MarkersAreAsWideAsTheyAreHighInPixels) {
  struct row {
    int width_px, height_px;
    double aspect, vx0, vx1, vy0, vy1;
  };
  const row rows[] = {
      {1000, 500, 0.5, 0, 1, 0, 1},   // window matches its device space
      {1000, 1000, 0.5, 0, 1, 0, 1},  // stretched tall
      {1200, 300, 0.7, 0.1, 0.6, 0.2, 0.9},
      {400, 900, 2.0, 0, 1, 0.5, 1},  // device space taller than wide
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.width_px * 10000 + r.height_px);
    gfx_marker_frame f;
    f.vx0 = r.vx0;
    f.vx1 = r.vx1;
    f.vy0 = r.vy0;
    f.vy1 = r.vy1;
    f.width_px = r.width_px;
    f.height_px = r.height_px;
    f.aspect = r.aspect;
    gfx_text_geometry g;
    gfx_marker_cell(f, 10, g);
    // Device space: half-sides a and b with b / a = aspect and the longer one 10240.
    const double a = r.aspect <= 1 ? 10240 : 10240 / r.aspect;
    const double b = r.aspect <= 1 ? 10240 * r.aspect : 10240;
    EXPECT_NEAR(g.along_x * r.width_px / (2 * a), -g.across_y * r.height_px / (2 * b), 1e-12);
  }
}

class text_trim : public ::testing::Test {
 protected:
  // 10 device units per glyph unit: characters 400 apart, far edges 70 past their origin.
  gfx_text_geometry at(double x, double y, int angle = 0) {
    gfx_text_geometry g;
    gfx_set_text_matrix(g, 10, 10, angle, 10, 0);
    g.pos_x = x;
    g.pos_y = y;
    return g;
  }
  const gfx_device_rect clip{0, 10000, 0, 5000};
  const gfx_device_rect box{220, 9780, 110, 4890};
};

TEST_F(text_trim, KeepsTheVisibleCharacters) {
  struct row {
    const char* what;
    const char* text;
    double x, y;
    int angle;
    int first;         // -1: nothing visible
    const char* kept;  // the text after trimming
    double start_x;    // position of the first visible character
  };
  const row rows[] = {
      {"inside", "ABC", 1000, 2000, 0, 0, "ABC", 1000},
      {"symbol line", "@Axyz", -99999, 2000, 0, 0, "@Axyz", -99999},
      {"above the clip", "ABC", 1000, -100, 0, -1, "ABC", 1000},
      {"leading characters left", "ABCDEFG", -1000, 2000, 0, 4, "ABCDEFG", 600},
      {"escape pair counts once", "@1@2@3X", -500, 2000, 0, 4, "@1@2@3X", 300},
      {"runs out at the right", "ABCDEFGH", 8000, 2000, 0, 0, "ABCDE", 8000},
      {"colour escapes take no room",
       "AB\x0c"
       "3CD",
       9000, 2000, 0, 0, "AB", 9000},
      {"all beyond the right edge", "ABC", 20000, 2000, 0, -1, "ABC", 20000},
      {"upright line beside the clip", "ABC", -300, 2000, 90, -1, "ABC", -300},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string text = r.text;
    gfx_text_geometry g = at(r.x, r.y, r.angle);
    const auto first = gfx_text_trim(text, g, clip, box);
    if (r.first < 0) {
      EXPECT_FALSE(first.has_value());
      continue;
    }
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, static_cast<std::size_t>(r.first));
    EXPECT_EQ(text, r.kept);
    EXPECT_DOUBLE_EQ(g.pos_x, r.start_x);
  }
}

}  // namespace
