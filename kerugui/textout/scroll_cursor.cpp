// The cell cursor while its area scrolls: a scroll that keeps the cursor's cell in view
// carries the cell along; one that would lose it moves the cursor field by field onto a
// cell that stays, and a cell being edited stops the scroll on the window's edge.

#include <algorithm>

#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

// During a scroll: the current cell's code while it is carried along (positive), minus the
// code of the cell the cursor moved to (negative), or 0.
int scroll_cell_state = 0;

bool interaction_running() { return sheet_hooks.interaction_active && sheet_hooks.interaction_active() != 0; }

void repaint_cell_row(const text_area& a, const sheet_cell& c) {
  if (a.window == platform::no_window || c.screen_row < 0 || c.screen_row >= a.visible_rows) return;
  paint_text_row(a.top_margin + c.screen_row * a.row_height, c.line, 1);
}

// The cell rides along with the lines: its cursor is taken off and given back afterwards.
int carry_cell(text_area& a, int n, int direction) {
  scroll_cell_state = current_cell.field_code;
  current_cell.field_code = 0;
  repaint_cell_row(a, current_cell);
  current_cell.screen_row -= direction * n;
  return n;
}

// Only as far as keeps the cell on the window's edge row.
int cut_at_cell(text_area& a, int direction) {
  const int n = direction > 0 ? current_cell.screen_row : a.visible_rows - 1 - current_cell.screen_row;
  scroll_bars_pending = a.number;
  if (n <= 0) {
    if (scroll_cell_state < 0) finish_scroll();
    return 0;
  }
  if (scroll_cell_state < 0) {
    current_cell.screen_row -= direction * n;
    return n;
  }
  return carry_cell(a, n, direction);
}

}  // namespace

int prepare_scroll(int n, int direction) {
  scroll_cell_state = 0;
  text_area& a = current_area == &heading_area ? text_areas[3] : *current_area;
  if (n <= 0 || a.visible_rows < 2) return 0;
  const bool active = active_area != 0 && a.number == active_area;
  if (mouse_busy || (active && (interaction_running() || detached_cell_code != 0))) {
    scroll_bars_pending = a.number;
    return 0;
  }
  if (!active || current_cell.field_code == 0 || current_cell.in_heading) return n;
  const int rows = a.visible_rows;
  const int first = direction > 0 ? n : n - (rows - 1);
  const int last = direction > 0 ? n + rows - 1 : n;
  if (direction * current_cell.screen_row >= first) return carry_cell(a, n, direction);
  if (cell_edit_active != 0 || current_cell.value_changed != 0) return cut_at_cell(a, direction);
  const int key = direction > 0 ? vk_down : vk_up;
  while (direction * current_cell.screen_row < first) {
    if (!move_cursor_by_key(key, a.number) || direction * cursor_cell.screen_row > last)
      return cut_at_cell(a, direction);
    unfocus_current_cell();
    current_cell = cursor_cell;
    scroll_cell_state = -current_cell.field_code;
  }
  current_cell.screen_row -= direction * n;
  return n;
}

void finish_scroll() {
  const int state = scroll_cell_state;
  scroll_cell_state = 0;
  if (state > 0) {
    current_cell.field_code = state;
    draw_current_cell(1);
  } else if (state < 0) {
    cursor_cell = current_cell;
    enter_cursor_cell(1);
  }
  full_repaint_scroll = false;
}
