// Drawing from typed command lines through the built-ins of the graphics windows.

#include <span>

#include "ccl/builtin_call.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_values.h"
#include "gfx_fixture.h"
#include "graphics/graphics_builtins.h"

namespace {

class typed_drawing : public gfx_fixture {
 protected:
  void SetUp() override {
    gfx_fixture::SetUp();
    register_graphics_builtins();
  }
  static int run(const std::string& line) { return ccl_compile_line(line.c_str()); }
};

TEST_F(typed_drawing, LinesViewportsAndColoursByName) {
  ASSERT_EQ(run("gfx_move 0.25 0.25"), 0);
  ASSERT_EQ(run("gfx_draw 0.75 0.75"), 0);
  ASSERT_EQ(run("gfx_flush"), 0);
  EXPECT_EQ(words(), (std::vector<int>{0x4802, -5120, 3199, 5119, -3200, 0}));
  ASSERT_EQ(run("gfx_viewport 0.8 0.2 0.5 0.52 0"), 0);
  ASSERT_EQ(run("gfx_colour 3"), 0);
  ASSERT_EQ(run("gfx_line_style 7"), 0);
  ASSERT_EQ(run("gfx_marker 2 1.5"), 0);
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[1].code, gfx_item_viewport);
  EXPECT_EQ(items[1].payload, (std::vector<int>{2000, 5000, 8000, 5500}));
  EXPECT_EQ(items[2].code | items[2].value, 0x0803);
  EXPECT_EQ(items[3].code | items[3].value, 0x6002);
  EXPECT_EQ(run("gfx_define_colour 256 0 0"), -251);
}

TEST_F(typed_drawing, HeldWindowRefusesDrawing) {
  gfx_window_hold(1, 1);
  EXPECT_EQ(run("gfx_move 0.5 0.5"), -217);
  EXPECT_EQ(run("gfx_colour 2"), -217);
  gfx_window_hold(0, 1);
  EXPECT_EQ(run("gfx_move 0.5 0.5"), 0);
}

TEST_F(typed_drawing, WindowSelectionTextSettingsAndZoom) {
  ASSERT_EQ(run("select_graphics_window 2 0 0 0 0"), 0);
  EXPECT_EQ(gfx_output_window, 2);
  ASSERT_EQ(run("gfx_text_height 2.5"), 0);
  EXPECT_EQ(gfx_state.text_height, 25);
  ASSERT_EQ(run("select_graphics_window 1 0 0 0 0"), 0);
  EXPECT_EQ(gfx_output_window, 1);
  ASSERT_EQ(run("gfx_move 0.2 0.2"), 0);
  ASSERT_EQ(run("gfx_draw 0.8 0.8"), 0);
  ASSERT_EQ(run("gfx_flush"), 0);
  ASSERT_EQ(run("zoom 2 0.5 0.5"), 0);
  EXPECT_EQ(gfx_cur->zoom, 2000);
}

// The text settings and the viewport keep their reals as ints (tenths, offsets): a real no int
// holds, NaN and the infinities among them, is refused, and the settings stay.
TEST_F(typed_drawing, RealsNoIntHoldsAreRefusedAndTheTextSettingsStay) {
  ASSERT_EQ(run("gfx_text_height 2.5"), 0);
  ASSERT_EQ(run("gfx_text_spacing 1 2 0"), 0);
  const gfx_state_record before = gfx_state;
  const gfx_view_rect viewport = gfx_cur->viewport;
  for (const char* line : {"gfx_text_height (0*(1e300*1e300))", "gfx_text_height (1e300*1e300)",
                           "gfx_text_spacing 0 (0*(1e300*1e300)) 0", "gfx_text_spacing 0 (-1e300*1e300) 0",
                           "gfx_viewport 0 1 0 1 (0*(1e300*1e300))", "gfx_viewport 0 1 0 1 (-1e300*1e300)",
                           "gfx_viewport -1 -1 (-1e300*1e300) 1 0"}) {
    EXPECT_EQ(run(line), status_prepared) << line;
    EXPECT_EQ(gfx_state.text_height, before.text_height) << line;
    EXPECT_EQ(gfx_state.char_spacing, before.char_spacing) << line;
    EXPECT_EQ(gfx_state.line_spacing, before.line_spacing) << line;
    EXPECT_EQ(gfx_cur->viewport.x_max, viewport.x_max) << line;
    EXPECT_EQ(gfx_cur->viewport.extra, viewport.extra) << line;
  }
}

// The point-array built-ins read the caller's arrays and never more points than they hold.
TEST_F(typed_drawing, PointArraysAreBoundedByTheirLength) {
  std::vector<double> x = {0.1, 0.5, 0.9}, y = {0.1, 0.9, 0.1};
  ccl_value values[5]{};
  values[0].type = values[1].type = ccl_type_double;
  values[0].value.p = x.data();
  values[1].value.p = y.data();
  values[0].dim1 = values[1].dim1 = 3;
  values[2].type = values[3].type = ccl_type_int;
  values[2].value.i = 1000;
  values[3].value.i = 0;
  ccl_value* args[5] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
  ASSERT_EQ(ccl_call_builtin(48, std::span(args, 4), ccl_builtin_table[21]), 0);
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 3);
}

}  // namespace
