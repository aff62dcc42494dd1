// The command window's outer height for a spreadsheet level's rows.

#include <gtest/gtest.h>

#include "shell/spreadsheet_window.h"

namespace {

TEST(spreadsheet_window, HeightIsTheCommandAreaAndTheRowsWithinTheMdiClient) {
  // A 56-pixel command area, 23-pixel rows, 30 pixels of caption and borders, a 700-pixel
  // MDI client: at most 700 - 23 = 677 pixels.
  const spreadsheet_window_measures m{56, 23, 30, 700};
  struct row_case {
    int rows;
    bool resizing;
    int height;
  } cases[] = {
      {9, false, 56 + 9 * 23 + 30},      // 293
      {9, true, 56 + 9 * 23 - 2 + 30},   // 291: resized while shown
      {0, false, 56 + 2 * 23 + 30},      // no row count: two rows
      {0, true, 56 + 2 * 23 - 2 + 30},
      {1, false, 56 + 23 + 30},
      {26, false, 677},                  // 56 + 598 + 30 = 684 is over 677
      {40, true, 677},
  };
  for (const row_case& c : cases) {
    EXPECT_EQ(spreadsheet_window_height(c.rows, c.resizing, m), c.height) << c.rows << (c.resizing ? " resizing" : "");
  }
  // 25 rows: 56 + 575 + 30 = 661 still fits.
  EXPECT_EQ(spreadsheet_window_height(25, false, m), 661);
}

}  // namespace
