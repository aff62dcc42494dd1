// Graphics windows as MDI children of the frame: which window a selection makes current,
// what it creates, shows, sizes and marks; the next free window number; closing hands the
// output on and keeps the last window; a drawn line reaches the window's pixels.

#include <initializer_list>

#include <QColor>
#include <QImage>

#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "graphics/gfx_window.h"
#include "qt_test_environment.h"
#include "shell/graphics_windows.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"

namespace {

class graphics_windows : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    gfx_reset_subsystem();
    create_graphics_palette(KERU_SOURCE_DIR "/public/ccl/palette.txt", false);
    main_loop_running = 1;
    create_main_window();
    ASSERT_EQ(create_slot_windows(), 0);
    install_graphics_windows();
  }
  void TearDown() override {
    reset_shell_windows();
    gfx_reset_subsystem();
    main_loop_running = 0;
    PlatformTest::TearDown();
  }
  static void open(std::initializer_list<int> windows) {
    for (const int n : windows) ASSERT_GE(select_graphics_window(n, 0, 0, 0, 0), 0) << n;
  }
  static const window_slot& slot_of(int n) { return window_table[static_cast<size_t>(n + gfx_slot_offset)]; }
  static bool shown(int n) { return window_slot_shown(n + gfx_slot_offset) != 0; }
  static platform::Colour picture_pixel(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return platform::rgb(c.red(), c.green(), c.blue());
  }
};

TEST_F(graphics_windows, SelectionPicksCreatesAndShows) {
  struct row {
    const char* what;
    std::initializer_list<int> open_first;
    int n;
    int result;   // 0: shown now (or none shown for n < 0); else the slot
    int current;  // output window and current window afterwards
  };
  const row rows[] = {
      {"n 0 takes the first window not shown", {1, 2}, 0, 0, 3},
      {"an open window is made current, its slot the result", {1, 2}, 1, 7, 1},
      {"n < 0 takes the first shown window", {4, 6}, -1, 10, 4},
      {"n < 0 with none shown selects none", {}, -1, 0, 0},
      {"window 33 is never a first shown window but stands in", {33}, -1, 39, 33},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    open(r.open_first);
    EXPECT_EQ(select_graphics_window(r.n, 0, 0, 0, 0), r.result);
    EXPECT_EQ(gfx_output_window, r.current);
    EXPECT_EQ(current_gfx_window, r.current);
    if (r.current > 0) {
      EXPECT_TRUE(shown(r.current));
      EXPECT_NE(slot_of(r.current).window, platform::no_window);
      // The record draws into the window's own drawing area.
      EXPECT_EQ(gfx_windows[static_cast<size_t>(r.current)].window, slot_of(r.current).child_window);
      EXPECT_NE(gfx_windows[static_cast<size_t>(r.current)].list_start, nullptr);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(graphics_windows, WithAllThirtyTwoShownNZeroKeepsTheOutputWindow) {
  for (int n = 1; n <= 32; ++n) open({n});
  open({9});
  EXPECT_EQ(select_graphics_window(0, 0, 0, 0, 0), 9 + gfx_slot_offset);
  EXPECT_EQ(gfx_output_window, 9);
  EXPECT_FALSE(shown(33));
}

TEST_F(graphics_windows, NewWindowHasTheDefaultClientAndSelectionSizesAndMovesIt) {
  open({2});
  const graphics_window_record& g = gfx_windows[2];
  EXPECT_EQ(g.width_px, 400);
  EXPECT_EQ(g.height_px, 250);
  // The current window with a new size is only resized; x and y are 1-based.
  const platform::Rect before = platform::window_rect(slot_of(2).window);
  EXPECT_EQ(select_graphics_window(2, 0, 0, 300, 200), 2 + gfx_slot_offset);
  EXPECT_EQ(g.width_px, 300);
  EXPECT_EQ(g.height_px, 200);
  EXPECT_EQ(platform::window_rect(slot_of(2).window).left, before.left);
  select_graphics_window(2, 11, 21, 0, 0);
  const platform::Rect moved = platform::window_rect(slot_of(2).window);
  EXPECT_EQ(moved.left, 10);
  EXPECT_EQ(moved.top, 20);
  EXPECT_EQ(g.width_px, 300);
}

TEST_F(graphics_windows, CurrentMarkMovesWithTheSelectionButNotToWindow33) {
  open({6, 7});
  EXPECT_TRUE(platform::window_title(slot_of(7).window).ends_with(" *"));
  EXPECT_FALSE(platform::window_title(slot_of(6).window).ends_with(" *"));
  open({33});
  EXPECT_TRUE(platform::window_title(slot_of(7).window).ends_with(" *"));
  EXPECT_EQ(platform::window_title(slot_of(33).window), "Autodraw");
}

TEST_F(graphics_windows, NextFreeWindowFollowsTheHighestShown) {
  struct row {
    std::initializer_list<int> shown;
    int next;
  };
  const row rows[] = {{{}, 1}, {{1, 2, 5}, 6}, {{1, 2, 32}, 3}};
  for (const row& r : rows) {
    open(r.shown);
    EXPECT_EQ(next_free_gfx_window(), r.next);
    TearDown();
    SetUp();
  }
  for (int n = 1; n <= 32; ++n) open({n});
  EXPECT_EQ(next_free_gfx_window(), -219);
}

TEST_F(graphics_windows, ClosingTheCurrentWindowHandsOnAndKeepsTheLast) {
  open({7, 5});
  gfx_move(0.25, 0.25);
  gfx_draw(0.75, 0.75);
  gfx_flush(1);
  gfx_window_hold(1, 5);
  gfx_window_close(5);
  EXPECT_FALSE(shown(5));
  EXPECT_EQ(gfx_output_window, 7);
  EXPECT_EQ(current_gfx_window, 7);
  // The last shown window cannot be closed from its menu, nor by the command.
  EXPECT_FALSE(platform::close_item_enabled(slot_of(7).window));
  gfx_window_close(7);
  EXPECT_TRUE(shown(7));
  // Reopened, the closed window starts from an empty, unheld picture in the same window.
  const platform::Window kept = slot_of(5).window;
  open({5});
  EXPECT_EQ(slot_of(5).window, kept);
  EXPECT_FALSE(gfx_windows[5].held);
  EXPECT_EQ(gfx_windows[5].list_start[0], 0);
  EXPECT_TRUE(platform::close_item_enabled(slot_of(7).window));
  EXPECT_TRUE(platform::close_item_enabled(slot_of(5).window));
}

TEST_F(graphics_windows, DrawnLineReachesTheWindowsPixels) {
  open({2});
  const graphics_window_record& g = gfx_windows[2];
  gfx_move(0.25, 0.25);
  gfx_draw(0.75, 0.75);
  gfx_flush(1);
  platform::update_window(g.window);
  const platform::Bitmap picture = platform::grab_window(g.window, false);
  const QImage& image = picture.image();
  // A new window shows the graphics background (black without the white-background
  // switch), not its class's.
  const platform::Colour background = picture_pixel(image, 5, 5);
  EXPECT_EQ(background, platform::rgb(0, 0, 0));
  ASSERT_EQ(image.width(), 400);
  ASSERT_EQ(image.height(), 250);
  // The line runs from (100, 187) to (300, 62) in a 400 x 250 client: every lit pixel
  // lies within two pixels of it, and each of its columns is lit.
  int lit = 0;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (picture_pixel(image, x, y) == background) continue;
      ++lit;
      const double on_line = 187.0 - (x - 100) * 125.0 / 200.0;
      EXPECT_NEAR(y, on_line, 2.0) << x;
      EXPECT_TRUE(x >= 99 && x <= 301) << x;
    }
  }
  EXPECT_GE(lit, 200);
}

}  // namespace
