// The window table's placement exchange with preference 15 and its fixed-size fields, and
// the size of a text window for a number of characters.

#include <gtest/gtest.h>

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"

namespace {

class WindowTable : public ::testing::Test {
 protected:
  void TearDown() override { reset_window_table(); }
};

TEST_F(WindowTable, PlacementOfSlotsWithoutWindowsComesBackAsStored) {
  struct row {
    int slot;
    slot_placement stored;
    slot_placement read;
  };
  const row rows[] = {
      // A negative or zero position is the screen's corner; sizes stay as they are.
      {1, {-5, -1, 300, 200, 0, 0, 0}, {0, 0, 300, 200, 0, 0, 0}},
      {2, {12, 34, 0, 0, 0, 0, 0}, {12, 34, 0, 0, 0, 0, 0}},
      // Tool words are the two halves of the eight option bytes.
      {3, {1, 1, 10, 10, 0x04030201, -1, 0}, {1, 1, 10, 10, 0x04030201, -1, 0}},
      // Graphics windows keep the reversed background; other slots report 0.
      {7, {5, 5, 50, 60, 0, 0, 1}, {5, 5, 50, 60, 0, 0, 1}},
      {40, {5, 5, 50, 60, 0, 0, 1}, {5, 5, 50, 60, 0, 0, 0}},
  };
  for (const row& r : rows) {
    set_window_slot_placement(r.slot, r.stored);
    const slot_placement p = get_window_slot_placement(r.slot);
    EXPECT_EQ(
        (std::array{p.x, p.y, p.width, p.height, p.word0, p.word1, p.reversed}),
        (std::array{r.read.x, r.read.y, r.read.width, r.read.height, r.read.word0, r.read.word1, r.read.reversed}))
        << "slot " << r.slot;
  }
  set_window_slot_placement(7, {});
  // Bytes 0-3 of the option bytes form word 0 in memory order.
  EXPECT_EQ(window_slot_byte(3, 0), 1);
  EXPECT_EQ(window_slot_byte(3, 3), 4);
  EXPECT_EQ(window_slot_byte(3, 4), -1);
}

TEST_F(WindowTable, TitleKeepsFortySevenBytesAndOutOfRangeSlotsAreRefused) {
  set_window_slot_title_text(7, std::string(60, 'x'));
  EXPECT_EQ(window_table[7].title.size(), 47u);
  set_window_slot_title_text(41, "beyond");
  set_window_slot_byte(2, 8, 5);
  EXPECT_EQ(window_slot_byte(2, 8), 0);
  EXPECT_EQ(window_slot_exists(41), 0);
  EXPECT_EQ(window_slot_shown(-1), 0);
}

TEST(TextWindowSize, ColumnsAndRowsAreClampedAndAddTheScrollBarAndMargins) {
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  // A window is never higher than the screen with its caption.
  const int tallest = platform::screen_rect().height() + platform::system_metric(platform::SystemMetric::caption);
  struct row {
    int columns, rows;
    int clamped_columns, clamped_rows;
    int width, height;
  };
  // width = bar + 8 columns + 2 (+2 at 128 columns); height = bar + 17 rows + 4.
  const row rows[] = {
      {80, 24, 80, 24, bar + 642, bar + 412},
      {200, 80, 128, 50, bar + 1028, bar + 854},
      {-3, -1, 0, 0, bar + 2, bar + 4},
  };
  for (const row& r : rows) {
    int columns = r.columns;
    int lines = r.rows;
    const platform::Point size = window_size_for_text(8, 16, columns, lines);
    EXPECT_EQ(columns, r.clamped_columns);
    EXPECT_EQ(lines, r.clamped_rows);
    EXPECT_EQ(size.x, r.width) << r.columns;
    EXPECT_EQ(size.y, std::min(r.height, tallest)) << r.rows;
  }
}

}  // namespace
