// The command window's outer size for a spreadsheet level's rows, and the rows a table sheet
// opens with again.

#include <gtest/gtest.h>

#include "shell/kept_sheet_sizes.h"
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
      {9, false, 56 + 9 * 23 + 30},     // 293
      {9, true, 56 + 9 * 23 - 2 + 30},  // 291: resized while shown
      {0, false, 56 + 2 * 23 + 30},     // no row count: two rows
      {0, true, 56 + 2 * 23 - 2 + 30},
      {1, false, 56 + 23 + 30},
      {26, false, 677},  // 56 + 598 + 30 = 684 is over 677
      {40, true, 677},
  };
  for (const row_case& c : cases) {
    EXPECT_EQ(spreadsheet_window_height(c.rows, c.resizing, m), c.height) << c.rows << (c.resizing ? " resizing" : "");
  }
  // 25 rows: 56 + 575 + 30 = 661 still fits.
  EXPECT_EQ(spreadsheet_window_height(25, false, m), 661);
}

TEST(spreadsheet_window, RowsAreReadBackFromTheHeightOpenedOrResized) {
  const spreadsheet_window_measures m{56, 23, 30, 700};
  for (int rows = 1; rows <= 25; ++rows) {
    for (const bool resizing : {false, true}) {
      EXPECT_EQ(spreadsheet_window_rows(spreadsheet_window_height(rows, resizing, m), m), rows)
          << rows << (resizing ? " resizing" : "");
    }
  }
  // A window the user dragged to any height: the nearest row, never none.
  EXPECT_EQ(spreadsheet_window_rows(56 + 30 + 3 * 23 + 11, m), 3);
  EXPECT_EQ(spreadsheet_window_rows(56 + 30 + 3 * 23 + 12, m), 4);
  EXPECT_EQ(spreadsheet_window_rows(56 + 30, m), 1);
}

TEST(spreadsheet_window, TableSheetOpensAtTheSizeItKeptOrTheUserGaveIt) {
  struct opening_case {
    const char* what;
    int asked;
    kept_sheet_size kept;
    int rows;
  } cases[] = {
      {"first opening: as asked", 5, {}, 5},
      {"reopened, as the program sized it: as asked", 5, {5, 1, false}, 5},
      {"fewer rows than the program gave before: as asked", 7, {11, 4, false}, 7},
      {"more rows than before: grows", 12, {5, 1, false}, 12},
      {"the user made it taller", 5, {14, 1, true}, 14},
      {"the user made it taller than its rows ask", 20, {14, 1, true}, 14},
      {"the user made it shorter: kept", 12, {7, 1, true}, 7},
      {"the user made it a row tall: headings and 4 rows", 12, {1, 1, true}, 5},
      {"variables made a row tall: headings and 4 rows", 12, {2, 4, true}, 8},
      {"a sheet asking fewer than that: as asked", 3, {1, 0, true}, 3},
  };
  for (const opening_case& c : cases) EXPECT_EQ(sheet_rows_on_opening(c.asked, c.kept), c.rows) << c.what;
}

TEST(spreadsheet_window, WidthIsTheWidestRowWithinTheMdiClient) {
  // A 668-pixel command area, 22 pixels of borders and scroll bar, a 4-pixel margin, 8-pixel
  // cells, a 1400-pixel MDI client: a row of n characters asks 22 + 4 + (n + 1) x 8.
  const spreadsheet_width_measures m{668, 22, 4, 8, 1400};
  struct width_case {
    int widest;
    int width;
  } cases[] = {
      {0, 668},     // an empty sheet keeps the command area's width
      {79, 668},    // 666 fits within it
      {80, 674},    // 22 + 4 + 81 x 8
      {88, 738},    // the lens sheet's title row with the focal length
      {126, 1042},  // the slider-set sheet's row of plot choices
      {159, 1306},  // the longest row a line holds
      {175, 1400},  // 1434 is cut to the MDI client
  };
  for (const width_case& c : cases) EXPECT_EQ(spreadsheet_window_width(c.widest, m), c.width) << c.widest;
  // An MDI client narrower than the command area leaves the command area whole.
  EXPECT_EQ(spreadsheet_window_width(120, {668, 22, 4, 8, 600}), 668);
}

}  // namespace
