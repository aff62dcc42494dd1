// Sliders: ranges and steps of each kind, the 32 records, the step control, and a user
// change that calls the owner and repaints the window it drew into.

#include "ccl/call_machinery.h"
#include "ccl/choice_lists.h"
#include "gfx_fixture.h"
#include "Platform/Controls.h"
#include "graphics/graphics_builtins.h"
#include "graphics/sliders.h"

namespace {

struct change {
  int slider = -1;
  int key = 0;
  double value = 0;
};
std::vector<change> changes;

int record_change(int slider, int key, double value) {
  changes.push_back({slider, key, value});
  return 0;
}

// Draws a diagonal in the output window, as a plot following its slider would.
int draw_diagonal(int slider, int key, double value) {
  record_change(slider, key, value);
  gfx_clear(0);
  gfx_move(0.1, 0.1);
  gfx_draw(0.9, 0.9);
  gfx_flush(0);
  // A change arriving while this one runs is dropped.
  slider_on_scroll(slider, 1, 0, 0);
  return 0;
}

class sliders : public gfx_fixture {
 protected:
  void SetUp() override {
    gfx_fixture::SetUp();
    slider_hide_all();
    changes.clear();
  }
  void TearDown() override {
    slider_hide_all();
    gfx_fixture::TearDown();
  }
  bool lit_near(int x, int y) {
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (pixel(x + dx, y + dy) != platform::rgb(0, 0, 0)) return true;
    return false;
  }
  static const slider_record& rec(int i) { return slider_records[static_cast<size_t>(i)]; }
  static double value(int key) {
    double v = 0;
    EXPECT_EQ(slider_value_by_key(key, v), 0);
    return v;
  }
};

TEST_F(sliders, RangesAndStepsOfEachKind) {
  struct row {
    int kind;
    double minimum, maximum, value;
    int count;
    int thumb, high, page;
    double step, at_zero, at_high;
  };
  const row rows[] = {
      {0, 0, 10, 5, 0, 100, 200, 10, 0.05, 0, 10},
      {0, 2, 4, 2, 0, 0, 200, 10, 0.01, 2, 4},
      {0, 0, 10, 0.01, 0, 0, 200, 10, 0.05, 0.01, 10.01},
      {0, 0, 10, 20, 0, 200, 200, 10, 0.05, 0, 10},  // limited to the range first
      {0, 10, 0, 5, 0, 100, 200, 10, 0.05, 0, 10},   // limits given the wrong way round
      {2, 0, 1, 0.5, 50, 25, 50, 10, 0.02, 0, 1},
      {1, 3, 3, 3, 0, 0, 1, 1, 1, 3, 4},
      {1, 0, 25, 7, 0, 7, 25, 2, 1, 0, 25},
      {1, -2.5, 2.5, 0, 0, 3, 6, 1, 1, -3, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "kind " << r.kind << " " << r.minimum << ".." << r.maximum << " at "
                                      << r.value);
    slider_hide_all();
    const int i = slider_define(r.kind, 1, 7, "x", &record_change, r.minimum, r.maximum, r.value, r.count, "");
    ASSERT_EQ(i, 0);
    EXPECT_EQ(slider_panel_thumb_position(i), r.thumb);
    EXPECT_EQ(slider_panel_range_high(i), r.high);
    EXPECT_EQ(rec(i).page, r.page);
    EXPECT_NEAR(rec(i).step, r.step, 1e-12);
    EXPECT_NEAR(slider_value_at(rec(i), 0), r.at_zero, 1e-12);
    EXPECT_NEAR(slider_value_at(rec(i), r.high), r.at_high, 1e-12);
  }
}

TEST_F(sliders, ThirtyTwoRecordsAndANewSetAfterShowing) {
  for (int k = 0; k < slider_capacity; ++k)
    ASSERT_EQ(slider_define(0, 1, 100 + k, "p", &record_change, 0, 1, 0.5, 0, ""), k);
  EXPECT_EQ(slider_define(0, 1, 200, "p", &record_change, 0, 1, 0.5, 0, ""), -110);
  slider_window_arrange();
  EXPECT_TRUE(slider_window_shown());
  // Defining while the window is shown starts a new set.
  EXPECT_EQ(slider_define(1, 1, 300, "n", &record_change, 0, 9, 4, 0, ""), 0);
  EXPECT_FALSE(slider_window_shown());
  EXPECT_EQ(rec(1).key, 0);
  double v = 0;
  EXPECT_EQ(slider_value_by_key(100, v), -111);
  EXPECT_EQ(slider_set_by_key(100, 0, 0, 1, 0.5), -111);
  EXPECT_EQ(value(300), 4);
}

TEST_F(sliders, RenamedAndRemovedByKey) {
  const int first = slider_define(0, 1, 100, "CV  1", &record_change, 0, 1, 0.5, 0, "");
  const int second = slider_define(0, 1, 101, "TH  2", &record_change, 0, 1, 0.5, 0, "");
  slider_window_arrange();
  slider_rename_by_key(101, "TH  3");
  EXPECT_EQ(platform::control_text(rec(second).caption_label), "TH  3");
  EXPECT_EQ(platform::control_text(rec(first).caption_label), "CV  1");
  slider_remove_by_key(100);
  EXPECT_EQ(rec(first).key, 0);
  EXPECT_TRUE(slider_window_shown());
  // A gone parameter's slider no longer calls its owner.
  slider_on_scroll(first, 1, 0, 0);
  EXPECT_TRUE(changes.empty());
  slider_remove_by_key(999);
  EXPECT_EQ(rec(second).key, 101);
  slider_remove_by_key(101);
  EXPECT_FALSE(slider_window_shown());
}

TEST_F(sliders, SetByKeyKeepsTheKindAndCallsNobody) {
  const int i = slider_define(0, 1, 5, "r", &record_change, 0, 10, 5, 0, "");
  ASSERT_EQ(slider_set_by_key(5, 1, 0, 4, 3), 0);
  EXPECT_EQ(rec(i).kind, 0);
  EXPECT_EQ(slider_panel_range_high(i), 4);
  EXPECT_EQ(value(5), 3);
  EXPECT_TRUE(changes.empty());
}

TEST_F(sliders, StepArrowsChangeTheStepNotTheValue) {
  const int i = slider_define(0, 1, 9, "s", &record_change, 0, 10, 5, 0, "");
  slider_on_scroll(i, 4, 120, 0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NEAR(changes[0].value, 6.0, 1e-12);
  slider_on_scroll(i, 0, 0, 1);
  EXPECT_NEAR(rec(i).step, 0.5, 1e-12);
  EXPECT_EQ(slider_panel_thumb_position(i), 100);
  EXPECT_NEAR(value(9), 6.0, 1e-12);
  EXPECT_EQ(changes.size(), 1u);
  slider_on_scroll(i, 1, 0, 0);
  EXPECT_NEAR(changes.back().value, 6.5, 1e-12);
  slider_on_scroll(i, 0, 0, -1);
  EXPECT_NEAR(rec(i).step, 0.05, 1e-12);
  // Arrows of an integer slider do nothing.
  slider_hide_all();
  const int j = slider_define(1, 1, 4, "n", &record_change, 0, 10, 5, 0, "");
  slider_on_scroll(j, 0, 0, 1);
  EXPECT_EQ(rec(j).step, 1);
}

TEST_F(sliders, ScrollCodesPagesAndTracking) {
  const int i = slider_define(1, 0, 3, "n", &record_change, 0, 25, 24, 0, "");
  slider_on_scroll(i, 3, 0, 0);  // a page of 2, stopped at the end
  EXPECT_EQ(value(3), 25);
  slider_on_scroll(i, 1, 0, 0);  // already at the end: no change
  slider_on_scroll(i, 5, 3, 0);  // dragging without tracking calls nothing
  slider_on_scroll(i, 4, 3, 0);  // the release does
  slider_on_scroll(i, 2, 0, 0);
  slider_on_scroll(i, 0, 0, 0);
  slider_on_scroll(i, 0, 0, 0);  // stopped at the start
  slider_on_scroll(i, 9, 0, 0);  // other codes are ignored
  std::vector<double> values;
  for (const change& c : changes) {
    EXPECT_EQ(c.key, 3);
    values.push_back(c.value);
  }
  EXPECT_EQ(values, (std::vector<double>{25, 3, 1, 0}));
}

// The callback's drawing is recorded while it runs and painted once at the end; the
// change started inside it is dropped.
TEST_F(sliders, AChangeRepaintsTheWindowItsCallbackDrewInto) {
  const int i = slider_define(0, 1, 1, "d", &draw_diagonal, 0, 1, 0.5, 0, "");
  ASSERT_FALSE(lit_near(500, 312));
  slider_on_scroll(i, 1, 0, 0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(slider_panel_thumb_position(i), 101);
  EXPECT_EQ(gfx_paint_now, 1);
  EXPECT_EQ(slider_update_active, 0);
  EXPECT_EQ(gfx_output_window, 1);
  EXPECT_TRUE(lit_near(500, 312));
}

int one_label_path() { return 0; }
int one_label_column() {
  ccl_list_count = 1;
  ccl_list[0] = ccl_list_item{"only", nullptr, 0};
  return 0;
}

// A list of one label has the range 0..1; its value never leaves label 1.
TEST_F(sliders, OneLabelListStaysOnItsLabel) {
  ccl_builtin_table[56] = &one_label_path;
  ccl_builtin_table[55] = &one_label_column;
  const int i = slider_define(3, 1, 2, "l", &record_change, 0, 0, 1, 1, "list.cdb");
  ccl_builtin_table[55] = nullptr;
  ccl_builtin_table[56] = nullptr;
  ASSERT_EQ(i, 0);
  EXPECT_EQ(value(2), 1);
  slider_on_scroll(i, 1, 0, 0);
  EXPECT_EQ(value(2), 1);
  EXPECT_EQ(slider_set_by_key(2, 3, 0, 0, 5), 0);
  EXPECT_EQ(value(2), 1);
  EXPECT_EQ(platform::control_text(rec(i).value_label), "only");
}

TEST_F(sliders, TypedDefinitionsRunTheirProcedure) {
  register_graphics_builtins();
  EXPECT_EQ(ccl_compile_line("slider_define 0 1 42 \"Radius\" \"a_name_too_long_x\" 0 1 0.5 0 \"\""), -2463);
  ASSERT_EQ(ccl_compile_line("slider_define 0 1 42 \"Radius\" \"on_radius\" 0 10 5 0 \"\""), 0);
  EXPECT_EQ(ccl_compile_line("slider_set_by_key 42 0 0 10 2"), 0);
  EXPECT_EQ(value(42), 2);
  EXPECT_EQ(ccl_compile_line("prt slider_value(43)"), -111);
  EXPECT_EQ(ccl_compile_line("slider_hide_all"), 0);
  EXPECT_EQ(rec(0).key, 0);
}

}  // namespace

namespace {

// Two windows over the slider window in the middle of the frame: half the client's width,
// 40 % of its height, the slider window's height taken from the windows'.
TEST(slider_layout, WindowsBesideEachOtherOverTheSliders) {
  struct layout_case {
    const char* what;
    platform::Rect frame;
    int slider_height;
    std::array<int32_t, 6> margins;
    bool beside;
    platform::Rect a, b, sliders;
  };
  const layout_case cases[] = {
      {"two windows",
       {0, 0, 1000, 800},
       100,
       {0, 0, 0, 0, 0, 0},
       true,
       {250, 240, 500, 460},
       {500, 240, 750, 460},
       {250, 460, 750, 560}},
      {"one window takes the whole width",
       {0, 0, 1000, 800},
       100,
       {0, 0, 0, 0, 0, 0},
       false,
       {250, 240, 750, 460},
       {500, 240, 1000, 460},
       {250, 460, 750, 560}},
      // w = 900, h = 750: half 450, c 300, x = 60 + 450 - 225, y = 20 + 375 - 150.
      {"margins shrink the client",
       {0, 0, 1000, 800},
       50,
       {60, 20, 40, 30, 0, 0},
       true,
       {285, 245, 510, 495},
       {510, 245, 735, 495},
       {285, 495, 735, 545}},
      // A wide left margin stays free: w = 400, half 200, x = 600 + 200 - 100.
      {"the windows keep out of the margins",
       {0, 0, 1000, 800},
       50,
       {600, 0, 0, 0, 0, 0},
       false,
       {700, 240, 900, 510},
       {800, 240, 1000, 510},
       {700, 510, 900, 560}},
  };
  for (const layout_case& c : cases) {
    const gfx_slider_layout l = gfx_slider_layout_for(c.frame, c.slider_height, c.margins.data(), c.beside);
    auto same = [](const platform::Rect& x, const platform::Rect& y) {
      return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    EXPECT_TRUE(same(l.a, c.a)) << c.what;
    if (c.beside) {
      EXPECT_TRUE(same(l.b, c.b)) << c.what;
    }
    EXPECT_TRUE(same(l.sliders, c.sliders)) << c.what;
  }
}

}  // namespace
