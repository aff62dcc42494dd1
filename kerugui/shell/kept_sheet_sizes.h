#pragma once
// Table sheets whose row count follows their rows (operands, variables, tolerances) open as
// tall as the user last made their window, not at the height their rows ask; a height the
// program gave is not kept, so a sheet of fewer rows, or of a shorter lens, opens shorter.

// What a sheet kept when it last closed: its window's rows (heading lines included), its
// heading lines, and whether the user gave the window that height.
struct kept_sheet_size {
  int rows = 0;
  int heading_lines = 0;
  bool by_user = false;
};

// Rows below its headings a sheet the user made shorter still opens with, unless it asks
// fewer in all.
constexpr int fewest_kept_rows = 4;

// The rows a sheet opens with that asks `asked` rows and kept `kept` (rows 0: nothing kept):
// the user's height as the user left it, but never fewer than its headings and a few rows;
// as asked when the user gave it no height.
int sheet_rows_on_opening(int asked, const kept_sheet_size& kept);

// The current level, about to close, keeps the size its window has, when it keeps its size.
void keep_closing_sheet_size();
// The level prepared above the current one, about to open, takes the rows its sheet kept.
void size_opening_sheet();
// Nothing kept (tests and start-up).
void reset_kept_sheet_sizes();
