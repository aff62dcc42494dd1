// What the drawing primitives leave in a window's display list: the words of each item,
// runs of at most 200 points, clipped and unclipped recording, growth and its failure.

#include <cstdlib>
#include <vector>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "gfx_fixture.h"
#include "graphics/whole_window.h"

namespace {

std::vector<int> values_of(int code) {
  std::vector<int> v;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur))
    if (item.code == code) v.push_back(item.value);
  return v;
}

using display_list = gfx_fixture;

TEST_F(display_list, LineWordsAreTheSameRecordedOnlyOrPainted) {
  for (bool deferred : {true, false}) {
    gfx_clear(1);
    if (deferred) gfx_defer_paint();
    gfx_move(0.25, 0.25);
    gfx_draw(0.75, 0.75);
    gfx_flush(0);
    // 20479 x 12799 user units across the device space; y grows downwards.
    EXPECT_EQ(words(), (std::vector<int>{0x4802, -5120, 3199, 5119, -3200, 0})) << deferred;
  }
}

TEST_F(display_list, ViewportIsSortedWidenedAndRecorded) {
  gfx_view_rect v{0.8, 0.2, 0.5, 0.52, 0};
  ASSERT_EQ(gfx_window(1, 1, v), 0);
  gfx_view_rect stored;
  gfx_window(2, 1, stored);
  EXPECT_DOUBLE_EQ(stored.x_min, 0.2);
  EXPECT_DOUBLE_EQ(stored.x_max, 0.8);
  EXPECT_DOUBLE_EQ(stored.y_min, 0.5);
  EXPECT_DOUBLE_EQ(stored.y_max, 0.55);
  EXPECT_EQ(words(), (std::vector<int>{0x1000, 2000, 5000, 8000, 5500, 0}));

  // The header holds the default text height in 11 bits: larger ones are limited.
  gfx_view_rect tall{0, 1, 0, 1, 5000};
  gfx_window(1, 1, tall);
  EXPECT_EQ(values_of(gfx_item_viewport).back(), 2047);
}

TEST_F(display_list, UserWindowWithEqualLimitsIsRefused) {
  gfx_view_rect before;
  gfx_window(2, 2, before);
  gfx_view_rect flat{2, 2, 0, 1, 0};
  EXPECT_EQ(gfx_window(1, 2, flat), -1);
  ASSERT_EQ(reports().size(), 1u);
  gfx_view_rect after;
  gfx_window(2, 2, after);
  EXPECT_EQ(after.x_min, before.x_min);
  EXPECT_EQ(after.x_max, before.x_max);
  gfx_move(0.5, 0.5);
  gfx_draw(0.6, 0.6);
  gfx_flush(0);
  EXPECT_EQ(values_of(gfx_item_polyline), std::vector<int>{2});
}

TEST_F(display_list, PolylineCrossingTheViewportTwice) {
  gfx_view_rect v{0.25, 0.75, 0.25, 0.75, 0};
  gfx_window(1, 1, v);
  // Into the viewport and out again, twice.
  const double xs[] = {-1, 0.5, 2, 0.5, -1};
  const double ys[] = {0.5, 0.45, 0.5, 0.55, 0.5};
  gfx_polyline_points(xs, ys, 5, 0);
  EXPECT_EQ(values_of(gfx_item_polyline), (std::vector<int>{3, 3}));
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code != gfx_item_polyline) continue;
    // Recorded clipped: every point lies inside the viewport's device rectangle.
    for (size_t i = 0; i < item.payload.size(); i += 2) {
      EXPECT_GE(item.payload[i] + 10240, 5119);
      EXPECT_LE(item.payload[i] + 10240, 15360);
    }
  }

  gfx_clear(1);
  gfx_window(1, 1, v);
  gfx_view_rect equal{0, 1, 0, 1, 1};
  gfx_window(1, 2, equal);
  gfx_polyline_points(xs, ys, 5, 0);
  EXPECT_EQ(values_of(gfx_item_polyline), std::vector<int>{5});
  EXPECT_EQ(values_of(gfx_item_equal_scale), std::vector<int>{1});
  // The same flag again records nothing.
  gfx_window(1, 2, equal);
  EXPECT_EQ(values_of(gfx_item_equal_scale), std::vector<int>{1});
}

TEST_F(display_list, LongPolylinesGoInRunsOf200SharingEndPoints) {
  gfx_move(0, 0);
  for (int i = 1; i <= 450; ++i) gfx_draw(i / 451.0, (i % 2) * 0.5 + 0.25);
  gfx_flush(0);
  EXPECT_EQ(values_of(gfx_item_polyline), (std::vector<int>{200, 200, 53}));
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  for (size_t k = 1; k < items.size(); ++k) {
    const std::vector<int>& prev = items[k - 1].payload;
    EXPECT_EQ(items[k].payload[0], prev[prev.size() - 2]);
    EXPECT_EQ(items[k].payload[1], prev[prev.size() - 1]);
  }
}

TEST_F(display_list, DotsAndMarkersGoInItemsOf200) {
  std::vector<double> x, y;
  for (int i = 0; i < 450; ++i) {
    x.push_back(0.1 + 0.8 * i / 450.0);
    y.push_back(0.5);
  }
  gfx_dots(x.data(), y.data(), 450);
  EXPECT_EQ(values_of(gfx_item_dots), (std::vector<int>{200, 200, 50}));
  gfx_markers(x.data(), y.data(), 450, 3, 0.25);
  EXPECT_EQ(values_of(gfx_item_markers), (std::vector<int>{200, 200, 50}));
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code == gfx_item_markers) {
      EXPECT_EQ(item.payload[0], (3 << 8) + 3);
    }
  }

  // All outside the viewport: no item is left behind.
  const double out_x[] = {-1, 2};
  const double out_y[] = {0.5, 0.5};
  gfx_markers(out_x, out_y, 2, 3, 1);
  gfx_dots(out_x, out_y, 2);
  EXPECT_EQ(values_of(gfx_item_markers).size(), 3u);
  EXPECT_EQ(values_of(gfx_item_dots).size(), 3u);
}

TEST_F(display_list, StateItemsOnlyWhenTheyChange) {
  gfx_colour(1);
  gfx_line_style(0);
  EXPECT_EQ(words(), std::vector<int>{0});
  gfx_colour(3);
  gfx_line_style(7);   // taken modulo 5
  gfx_line_style(-3);  // a negative style is taken into 0..4 as well
  EXPECT_EQ(words(), (std::vector<int>{0x0803, 0x6002, 0}));
  gfx_line_style(-1);
  EXPECT_EQ(gfx_cur->line_style, 4);
  const double x[] = {0.2, 0.8, 0.5};
  const double y[] = {0.2, 0.2, 0.8};
  gfx_polyline_points(x, y, 3, 17);
  // The polygon's fill colour is set for it and back to none after it.
  EXPECT_EQ(values_of(gfx_item_fill_colour), (std::vector<int>{17, 0}));
}

TEST_F(display_list, TextSettingsItemCarriesFourWordsOnlyAfterAChange) {
  gfx_move(0.5, 0.5);
  gfx_text_size(2.5, 0, 0);
  gfx_text_out("AB");
  gfx_text_out("CD");
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].code | items[0].value, 0x1800);
  EXPECT_EQ(items[0].payload, (std::vector<int>{0, 10, 20, 25}));
  EXPECT_EQ(items[1].code, gfx_item_text);
  EXPECT_EQ(items[1].value, 2);  // "AB" and its NUL in two words
  EXPECT_EQ(items[2].code | items[2].value, 0x1801);
  EXPECT_TRUE(items[2].payload.empty());
}

void* failing_realloc(void*, int32_t, int32_t) { return nullptr; }

TEST_F(display_list, GrowthKeepsTheMarkAndAFailureIsShownOnce) {
  gfx_move(0.1, 0.1);
  gfx_draw(0.2, 0.2);
  gfx_mark();
  const int mark = gfx_cur->list_mark;
  const int capacity = gfx_cur->list_capacity;
  // 4000 lines of 5 words need more than the first 16000.
  for (int i = 0; i < 4000; ++i) {
    gfx_move(0.3, 0.3);
    gfx_draw(0.4, 0.3 + i * 1e-4);
  }
  gfx_flush(0);
  EXPECT_EQ(gfx_cur->list_capacity, capacity + 16000);
  EXPECT_EQ(gfx_cur->list_mark, mark);
  EXPECT_EQ(gfx_cur->list_start[mark], 0x4802);
  EXPECT_TRUE(reports().empty());

  gfx_list_realloc = &failing_realloc;
  const int end_before = gfx_cur->list_end;
  for (int i = 0; i < 6000; ++i) {
    gfx_move(0.3, 0.3);
    gfx_draw(0.4, 0.3 + i * 1e-4);
  }
  gfx_flush(0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "Sketch 1 is full; later items are not drawn.");
  EXPECT_TRUE(gfx_cur->incomplete);
  EXPECT_GT(gfx_cur->list_end, end_before);
  EXPECT_LT(gfx_cur->list_end, gfx_cur->list_limit);
  EXPECT_EQ(gfx_cur->list_start[gfx_cur->list_end], 0);
}

TEST_F(display_list, DrawingWithoutAWindowGoesToWindowOne) {
  gfx_set_output_window(0);
  EXPECT_EQ(gfx_cur, nullptr);
  EXPECT_EQ(gfx_ensure_output_window(), 1);
  EXPECT_EQ(gfx_cur, &gfx_windows[1]);
}

// A full clear leaves nothing for Update to redraw, unless the line was stored earlier in the
// same command line (a plot clears, then stores its own) or is the one re-running; a clear
// that keeps the zoom keeps the line.
TEST_F(display_list, FullClearEmptiesTheRedrawLineOfAnEarlierCommandLine) {
  struct row {
    int a;
    bool stored_this_line, rerunning, kept;
  };
  for (const row r : {row{1, false, false, false}, row{2, false, false, false}, row{0, false, false, true},
                      row{1, true, false, true}, row{1, false, true, true}}) {
    window_command_stored = false;
    gfx_store_redraw_command(*gfx_cur, "draw");
    gfx_cur->stored_command = 816;
    if (!r.stored_this_line) window_command_stored = false;
    if (r.rerunning) ccl_flag_set(flag_window_rerun);
    EXPECT_EQ(gfx_clear(r.a), 0);
    ccl_flag_clear(flag_window_rerun);
    EXPECT_EQ(gfx_cur->redraw_command, r.kept ? "draw" : "") << r.a << r.stored_this_line << r.rerunning;
    EXPECT_EQ(gfx_cur->stored_command, r.kept ? 816 : -1) << r.a << r.stored_this_line << r.rerunning;
  }
  window_command_stored = false;
}

}  // namespace
