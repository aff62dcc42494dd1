// Surfaces picked in the lens spreadsheet are drawn dashed, after the others, in the lens
// drawing of window 33 while CBK is odd; every other drawing is left as it was.
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "graphics/gfx_window.h"
#include "graphics/list_items.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lensentry/lens_sheet.h"

namespace {

// The polylines of a window's list, and the range of them drawn in line style 2.
struct picture {
  std::vector<std::vector<int>> lines;
  int dashed_first = -1, dashed_end = -1;
};

picture read_picture(int window) {
  picture p;
  for (const gfx_list_item& item : gfx_list_items(gfx_windows[static_cast<std::size_t>(window)])) {
    if (item.code == gfx_item_polyline) p.lines.push_back(item.payload);
    if (item.code == gfx_item_line_style && item.value == 2 && p.dashed_first < 0)
      p.dashed_first = static_cast<int>(p.lines.size());
    if (item.code == gfx_item_line_style && item.value == 0 && p.dashed_first >= 0)
      p.dashed_end = static_cast<int>(p.lines.size());
  }
  return p;
}

class highlight_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    gfx_reset_subsystem();
    set_pref_bool(42, 0);  // Graphics_labels
    set_pref_bool(41, 0);  // Graphics_axes
    singlet();
  }
  void TearDown() override {
    cond_cbk = 0;
    sheet_selection_first = sheet_selection_last = 0;
    gfx_reset_subsystem();
    drawing_test::TearDown();
  }
  static picture drawn(int window, int cbk, int first, int last) {
    cond_cbk = cbk;
    sheet_selection_first = first;
    sheet_selection_last = last;
    EXPECT_EQ(gfx_select_window(window, 0, 0, 1000, 625), 0);
    EXPECT_EQ(run("draw_lens 1"), 0);
    return read_picture(window);
  }
};

TEST_F(highlight_test, picked_surfaces_come_last_and_dashed_only_in_window_33_with_odd_cbk) {
  const picture plain = drawn(33, 0, 0, 0);
  ASSERT_EQ(plain.dashed_first, -1);
  struct {
    int window, cbk, first, last;
  } untouched[] = {{1, 1, 1, 1}, {33, 2, 1, 1}, {33, 1, 0, 0}};
  for (const auto& c : untouched) {
    const picture p = drawn(c.window, c.cbk, c.first, c.last);
    EXPECT_EQ(p.dashed_first, -1) << c.window << " " << c.cbk;
    EXPECT_EQ(p.lines, plain.lines) << c.window << " " << c.cbk;
  }
  // Surface 1 picked: surface 2 first, then surface 1's profiles, dashed, at the end. The
  // edge that surface 2 draws back to surface 1 needs surface 1 drawn before it: it goes.
  const picture picked = drawn(33, 1, 1, 1);
  ASSERT_GE(picked.dashed_first, 1);
  ASSERT_EQ(picked.dashed_end, static_cast<int>(picked.lines.size()));
  const int dashed = picked.dashed_end - picked.dashed_first;
  for (int k = 0; k < dashed; ++k)
    EXPECT_EQ(picked.lines[static_cast<std::size_t>(picked.dashed_first + k)], plain.lines[static_cast<std::size_t>(k)])
        << k;
  for (int k = 0; k < picked.dashed_first; ++k) {
    bool found = false;
    for (std::size_t j = static_cast<std::size_t>(dashed); j < plain.lines.size(); ++j)
      found = found || plain.lines[j] == picked.lines[static_cast<std::size_t>(k)];
    EXPECT_TRUE(found) << k;
  }
}

}  // namespace
