// The rows a spreadsheet event covers: from the event's row over its signed row count (a
// negative count runs upward), always |count| + 1 rows.
#pragma once

#include "textout/textout.h"

struct sheet_row_range {
  int first;
  int last;
};

inline sheet_row_range event_rows(const cell_event_record& e) {
  const int first = e.row_count < 0 ? e.row + e.row_count : e.row;
  const int last = e.row_count < 0 ? e.row : e.row + e.row_count;
  return {first < 0 ? 0 : first, last};
}

// Row event kinds of the cell pop-up menu and the sheet's row keys.
constexpr int row_insert = 1, row_delete = 2, row_reverse = 12, row_cut = 13, row_copy = 14, row_paste = 15;
