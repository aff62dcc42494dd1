// Pictures painted into an off-screen canvas: end pixels, filled polygons, swapped
// colours, undo to a mark, markers and text, small text whose S keeps its ends and round
// corner, an OpenGL list composited in list order, and the vector registers left clear by
// painting.

#include <GL/gl.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx_fixture.h"

namespace {

constexpr platform::Colour black = platform::rgb(0, 0, 0);
constexpr platform::Colour white = platform::rgb(255, 255, 255);

class raster : public gfx_fixture {
 protected:
  // Pixels that differ from the background.
  int lit_pixels(int n = 1) {
    int lit = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pixel(x, y, n) != black) ++lit;
    return lit;
  }
  // Repaints window 1 from its list into a fresh black picture.
  void repaint() {
    gfx_fill_background(*gfx_cur->dc);
    gfx_replay(*gfx_cur->dc, 0);
  }
  void save(const char* name) {
    std::filesystem::create_directories(KERU_TEST_OUTPUT);
    picture().save_png(std::string(KERU_TEST_OUTPUT) + "/" + name + ".png");
  }
  // User point of a pixel centre.
  static double ux(int px) { return (px + 0.5) / width; }
  static double uy(int py) { return 1 - (py + 0.5) / height; }
};

TEST_F(raster, TwoPointLineLightsItsEndPixel) {
  gfx_move(ux(100), uy(100));
  gfx_draw(ux(200), uy(100));
  gfx_flush(0);
  const platform::Colour ink = gfx_colour_table[1];
  EXPECT_EQ(pixel(100, 100), ink);
  EXPECT_EQ(pixel(150, 100), ink);
  EXPECT_EQ(pixel(200, 100), ink);
  EXPECT_EQ(pixel(201, 100), black);
  // The replay paints the same picture.
  const QImage painted = picture().image().copy();
  repaint();
  EXPECT_EQ(picture().image(), painted);
}

TEST_F(raster, DotsLightOnePixelEach) {
  // Dots drawn and replayed light exactly their own pixels, also past a run boundary.
  std::vector<double> x, y;
  for (int k = 0; k < 250; ++k) {
    x.push_back(ux(10 + 3 * (k % 50)));
    y.push_back(uy(20 + 4 * (k / 50)));
  }
  gfx_dots(x.data(), y.data(), static_cast<int>(x.size()));
  gfx_flush(0);
  for (const bool replayed : {false, true}) {
    if (replayed) repaint();
    const platform::Colour ink = gfx_colour_table[1];
    EXPECT_EQ(lit_pixels(), 250) << replayed;
    EXPECT_EQ(pixel(10, 20), ink) << replayed;
    EXPECT_EQ(pixel(157, 36), ink) << replayed;
    EXPECT_EQ(pixel(11, 20), black) << replayed;
  }
}

TEST_F(raster, FillEqualToLineColourLeavesNoOutline) {
  gfx_colour(2);
  const double x[] = {ux(100), ux(300), ux(300), ux(100), ux(100)};
  const double y[] = {uy(100), uy(100), uy(300), uy(300), uy(100)};
  gfx_polyline_points(x, y, 5, 3);
  // Filled with colour 3, outlined with colour 2.
  EXPECT_EQ(pixel(200, 200), gfx_colour_table[3]);
  EXPECT_EQ(pixel(200, 100), gfx_colour_table[2]);

  gfx_clear(1);
  gfx_colour(2);
  gfx_polyline_points(x, y, 5, 2);
  EXPECT_EQ(pixel(200, 200), gfx_colour_table[2]);
  int outline = 0;
  for (int px = 90; px < 110; ++px)
    if (pixel(px, 200) == gfx_colour_table[2]) ++outline;
  // Without an outline pen the polygon's left edge is not widened by a stroke.
  EXPECT_LE(outline, 10);
  save("fill_without_outline");
}

TEST_F(raster, SwappedColoursInvertTheWindow) {
  gfx_move(ux(10), uy(10));
  gfx_draw(ux(50), uy(10));
  gfx_flush(0);
  gfx_cur->swap_colours = true;
  repaint();
  // The background becomes white and colour 1 paints in the old background colour.
  EXPECT_EQ(pixel(300, 300), white);
  EXPECT_EQ(pixel(30, 10), black);
}

TEST_F(raster, UndoToMarkLeavesTheTruncatedPicture) {
  gfx_move(ux(50), uy(50));
  gfx_draw(ux(400), uy(300));
  gfx_flush(0);
  gfx_mark();
  const std::vector<int> before = words();
  gfx_colour(3);
  gfx_move(ux(400), uy(50));
  gfx_draw(ux(50), uy(300));
  gfx_text_out("AFTER");
  gfx_flush(0);
  EXPECT_NE(words(), before);
  gfx_undo_to_mark();
  EXPECT_EQ(words(), before);
  const QImage undone = picture().image().copy();
  repaint();
  EXPECT_EQ(undone, picture().image());
  // Nothing after the mark: undo again changes nothing.
  gfx_undo_to_mark();
  EXPECT_EQ(undone, picture().image());
}

TEST_F(raster, MarkersAndTextPaintTheirStrokes) {
  const double x[] = {0.3, 0.5, 0.7};
  const double y[] = {0.5, 0.5, 0.5};
  gfx_markers(x, y, 3, 1, 2);
  const int with_markers = lit_pixels();
  EXPECT_GT(with_markers, 0);
  gfx_move(0.2, 0.2);
  gfx_text_out("Keru");
  EXPECT_GT(lit_pixels(), with_markers);
  // Kinds beyond the font draw an empty cell.
  gfx_clear(1);
  gfx_markers(x, y, 3, 200, 2);
  EXPECT_EQ(lit_pixels(), 0);
  save("markers_and_text");
}

TEST_F(raster, LinesLightBothEndPixelsWhicheverWayTheyRun) {
  // The pen leaves out a segment's last pixel and starts one drawn leftward or upward a
  // pixel late; a run still lights both of its ends and nothing beyond them.
  struct line {
    const char* way;
    int x1, y1, x2, y2;
    int beyond_x1, beyond_y1, beyond_x2, beyond_y2;
  };
  const line lines[] = {
      {"rightward", 100, 100, 200, 100, 99, 100, 201, 100}, {"leftward", 200, 100, 100, 100, 201, 100, 99, 100},
      {"downward", 300, 100, 300, 200, 300, 99, 300, 201},  {"upward", 300, 200, 300, 100, 300, 201, 300, 99},
      {"down-left", 500, 100, 420, 160, 501, 99, 419, 161}, {"up-left", 500, 260, 420, 200, 501, 261, 419, 199},
  };
  const platform::Colour ink = gfx_colour_table[1];
  for (const line& l : lines) {
    SCOPED_TRACE(l.way);
    gfx_clear(1);
    gfx_move(ux(l.x1), uy(l.y1));
    gfx_draw(ux(l.x2), uy(l.y2));
    gfx_flush(0);
    EXPECT_EQ(pixel(l.x1, l.y1), ink);
    EXPECT_EQ(pixel(l.x2, l.y2), ink);
    EXPECT_EQ(pixel(l.beyond_x1, l.beyond_y1), black);
    EXPECT_EQ(pixel(l.beyond_x2, l.beyond_y2), black);
  }
}

TEST_F(raster, SmallSStaysAnSAndTellsItselfFromFive) {
  // At text a few pixels high an S's curves fall on whole pixels. The S of the Hershey set
  // drew then as a 5: a flat top meeting the left side in a square corner. Text from eight
  // pixels high (a report's smallest labels at the size its window opens at take about
  // nine) to the sizes of a grown window, in a window of 400 x 250 pixels, at several places
  // on the pixel grid: the S keeps its upper end (a pixel in the right half of its second
  // row, where the 5 has none) and a round upper-left turn (the pixel under the left end of
  // its top row stays dark, where the 5's side comes down).
  offscreen_window small;
  small.attach(400, 250, 2);
  struct lit_box {
    int top = 250, bottom = -1, left = 400, right = -1;
  };
  const auto lit = [&](int px, int py) { return small.dc->pixel({px, py}) != black; };
  const auto glyph = [&](const char* text, int tenths, double x, double y) {
    gfx_clear(1);
    gfx_text_size(tenths / 10.0, 0, 0);
    gfx_move(x, y);
    gfx_text_out(text);
    gfx_flush(0);
    lit_box b;
    for (int py = 0; py < 250; ++py)
      for (int px = 0; px < 400; ++px)
        if (lit(px, py)) {
          b.top = std::min(b.top, py);
          b.bottom = std::max(b.bottom, py);
          b.left = std::min(b.left, px);
          b.right = std::max(b.right, px);
        }
    return b;
  };
  const auto picture_of = [&](const lit_box& b) {
    std::string rows;
    for (int py = b.top; py <= b.bottom; ++py) {
      for (int px = b.left; px <= b.right; ++px) rows += lit(px, py) ? '#' : '.';
      rows += '\n';
    }
    return rows;
  };
  const auto upper_end = [&](const lit_box& b) {
    for (int px = (b.left + b.right + 1) / 2; px <= b.right; ++px)
      if (lit(px, b.top + 1)) return true;
    return false;
  };
  const auto square_upper_left = [&](const lit_box& b) {
    int px = b.left;
    while (px <= b.right && !lit(px, b.top)) ++px;
    return lit(px, b.top + 1);
  };
  for (int tenths : {10, 11, 12, 13, 14, 16, 20}) {
    for (int place = 0; place < 8; ++place) {
      const double x = 0.05 + place * 0.0003, y = 0.5 + place * 0.0005;
      const lit_box s = glyph("S", tenths, x, y);
      SCOPED_TRACE(testing::Message() << tenths << " tenths, place " << place << ", S " << s.bottom - s.top + 1
                                      << " pixels high:\n"
                                      << picture_of(s));
      ASSERT_GE(s.bottom - s.top + 1, 7);
      EXPECT_TRUE(upper_end(s));
      EXPECT_FALSE(square_upper_left(s));
      const std::string s_picture = picture_of(s);
      const lit_box five = glyph("5", tenths, x, y);
      SCOPED_TRACE(testing::Message() << "5:\n" << picture_of(five));
      EXPECT_FALSE(upper_end(five));
      EXPECT_NE(picture_of(five), s_picture);
    }
  }
}

TEST_F(raster, FillViewportOutlinesTheViewport) {
  gfx_view_rect v{0.25, 0.75, 0.25, 0.75, 0};
  gfx_window(1, 1, v);
  gfx_fill_viewport();
  EXPECT_EQ(pixel(500, 156), gfx_colour_table[1]);
  EXPECT_EQ(pixel(500, 300), black);
}

// Whether the upper halves of the vector registers are in use, where the processor says.
std::optional<bool> vector_upper_halves_in_use() {
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || (a & 4) == 0) return std::nullopt;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & 4) != 0;
#else
  return std::nullopt;
#endif
}

TEST_F(raster, PaintingLeavesTheVectorRegistersUpperHalvesClear) {
  // The platform painter can come back with them in use; left so, every scalar
  // floating-point instruction of the program runs slowly until something clears them.
  if (!vector_upper_halves_in_use()) GTEST_SKIP() << "the processor does not report it";
  const double x[] = {0.1, 0.9, 0.9, 0.1, 0.1};
  const double y[] = {0.1, 0.1, 0.8, 0.8, 0.1};
  const std::vector<std::pair<const char*, std::function<void()>>> paintings = {
      {"clear", [] { gfx_clear(1); }},
      {"line", [&] { gfx_polyline_points(x, y, 5, 0); }},
      {"filled polygon", [&] { gfx_polyline_points(x, y, 5, 3); }},
      {"viewport fill", [] { gfx_fill_viewport(); }},
      {"dots", [&] { gfx_dots(x, y, 5); }},
      {"text",
       [] {
         gfx_move(0.2, 0.5);
         gfx_text_out("Keru");
       }},
      {"replay", [] { gfx_replay(*gfx_cur->dc, 0); }},
  };
  for (const auto& [name, paint] : paintings) {
    paint();
    EXPECT_FALSE(*vector_upper_halves_in_use()) << name;
  }
  EXPECT_GT(lit_pixels(), 0);
}

TEST_F(raster, OpenGlListsPaintInListOrder) {
  open_window(3);
  ASSERT_EQ(gfx_gl_list(1, 3, 1, 0, 0, 0, 0, 0, 0), 0);
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);
  glVertex2d(-0.5, -0.5);
  glVertex2d(0.5, -0.5);
  glVertex2d(0.5, 0.5);
  glVertex2d(-0.5, 0.5);
  glEnd();
  ASSERT_EQ(gfx_gl_list(0, 3, 0, -2, 2, -1, 1, 0, 0), 0);
  EXPECT_EQ(gfx_windows[3].gl_list_count, 1);
  EXPECT_EQ(gfx_windows[3].gl_glyph_lists, 96);
  EXPECT_EQ(words(), (std::vector<int>{0x7001, -5000, 2499, -32767, 32767, -16383, 16383, 0, 0, 1, 0}));
  EXPECT_EQ(pixel(500, 312, 3), platform::rgb(0, 255, 0));
  EXPECT_EQ(pixel(20, 20, 3), black);

  ASSERT_EQ(gfx_gl_list(1, 3, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(gfx_gl_list(-1, 3, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(gfx_windows[3].gl_list_count, 2);

  // The replay paints the list again over the background.
  gfx_fill_background(*gfx_cur->dc);
  EXPECT_EQ(pixel(500, 312, 3), black);
  gfx_replay(*gfx_cur->dc, 0);
  EXPECT_EQ(pixel(500, 312, 3), platform::rgb(0, 255, 0));

  gfx_clear(1);
  EXPECT_EQ(gfx_windows[3].gl_list_count, 0);
  EXPECT_EQ(gfx_windows[3].gl_glyph_lists, 0);
}

}  // namespace
