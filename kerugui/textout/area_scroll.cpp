// Moving a text area's view over its ring of lines: one line by moving the window's
// contents and painting the single row that comes into view (so key repeat stays smooth),
// more by repainting; the scroll bars that follow the view, the scroll messages of the
// area's window, and fitting the area to a new client size.

#include <algorithm>
#include <cstdlib>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "base/base.h"
#include "textout/database/cdb_sheet.h"
#include "textout/database/cdb_table.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

bool full_repaint_scroll = false;

namespace {

text_area& scrolled_area() { return current_area == &heading_area ? text_areas[3] : *current_area; }

bool sheet_like(const text_area& a) { return a.number == 3 || a.number == 4; }

bool range_shown(const text_area& a) {
  return a.number == active_area && active_area != 0 && ccl_flag_test(flag_range_pick);
}

int ring(const text_area& a, int slot) { return ((slot % a.capacity) + a.capacity) % a.capacity; }

// Moves the rows of the window by one row: down (later lines come in at the bottom) or up.
void move_rows(text_area& a, bool later) {
  if (a.visible_rows < 2) return;
  // A sheet row's band starts 3 pixels above its characters, where its rules start.
  const int lift = sheet_like(a) ? 3 : 0;
  const int y0 = a.top_margin - lift + (later ? a.row_height : 0);
  const platform::Rect rows{0, y0, a.line_width_px, y0 + (a.visible_rows - 1) * a.row_height};
  const platform::Rect clip{0, a.top_margin - lift, a.line_width_px,
                            a.top_margin - lift + a.visible_rows * a.row_height};
  platform::scroll_window(a.window, 0, later ? -a.row_height : a.row_height, rows, clip);
  // The strip uncovered is the row painted next.
  platform::validate(a.window, clip);
}

void paint_row(text_area& a, int row) {
  if (row < 0 || row >= a.visible_rows || row >= lines_from_top(a)) return;
  paint_text_row(a.top_margin + row * a.row_height, ring(a, a.top_line + row), 1);
}

// The scroll bar of window w as info, sent only when it changed; a bar that cannot scroll
// stays visible but disabled.
void set_bar(platform::Window w, platform::ScrollBarKind kind, const platform::ScrollInfo& info) {
  if (platform::window_scroll_info(w, kind) != info || !platform::is_window_scroll_bar_shown(w, kind)) {
    platform::set_window_scroll_info(w, kind, info);
    platform::show_window_scroll_bar(w, kind, true);
  }
  platform::enable_window_scroll_bar(w, kind, info.maximum >= info.page);
}

// Columns of a text window, never past the widest line.
void scroll_columns(text_area& a, int d) {
  const int step = d < 0 ? -std::min(a.first_column, -d)
                         : std::max(0, std::min(a.widest_line - a.visible_columns - a.first_column, d));
  if (step == 0) return;
  a.first_column += step;
  if (a.window != platform::no_window) repaint_area_rows(a.top_line, 0, 0, 1);
}

int database_column_position() { return cdb.leftmost_column - cdb.table.first_visible_column; }

}  // namespace

void move_view_by(text_area& a, int k) {
  if (k == 0 || a.capacity <= 0) return;
  // Rows owed to the window are paid where they stand now: the move below carries them.
  if (a.window != platform::no_window) platform::finish_drawing(a.window);
  current_area = &a;
  if (std::abs(k) > 1 || full_repaint_scroll || a.window == platform::no_window) {
    if (a.window == platform::no_window) a.top_line = ring(a, a.top_line + k);
    else repaint_area_rows(a.top_line + k, 0, 0, 1);
    return;
  }
  a.top_line = ring(a, a.top_line + k);
  move_rows(a, k > 0);
  if (k > 0) {
    // The row that comes in, the row above it (on the spreadsheet its underline and frames
    // touch the last row), and below the last line the strip the move left as it was.
    const int first = std::max(a.visible_rows - (a.number == 3 ? 2 : 1), 0);
    repaint_area_rows(a.top_line, a.top_margin + first * a.row_height, 0, 1);
  } else {
    paint_row(a, 0);
  }
  platform::update_window(a.window);
}

int scroll_area_down(int n) {
  text_area& a = scrolled_area();
  current_area = &a;
  if (a.capacity <= 0) return 0;
  const int e = lines_from_top(a);
  const int k = prepare_scroll(std::min(e - std::min(e, a.visible_rows), n), 1);
  if (k <= 0) return 0;
  if (range_shown(a)) current_cell.screen_row -= k;
  move_view_by(a, k);
  finish_scroll();
  return k;
}

int scroll_area_up(int n) {
  text_area& a = scrolled_area();
  current_area = &a;
  if (a.capacity <= 0 || a.line_count == 0) return 0;
  const int above = ring(a, a.top_line - a.first_line);
  const int k = prepare_scroll(std::min(above, n), -1);
  if (k <= 0) return 0;
  if (range_shown(a)) current_cell.screen_row += k;
  move_view_by(a, -k);
  finish_scroll();
  return k;
}

void update_scroll_bars(int n) {
  text_area* found = area_record(n);
  if (scroll_bars_pending == n) scroll_bars_pending = -1;
  if (!found || n == 4 || n == heading_area_number || found->capacity <= 0) return;
  text_area& a = *found;
  text_area* saved = current_area;
  current_area = &a;
  const bool text_window = n == 1 || n == 2;
  if (!(text_window && output_page_mode_on()) && a.visible_rows >= a.line_count && a.top_line != a.first_line) {
    if (a.window == platform::no_window) a.top_line = a.first_line;
    else repaint_area_rows(a.first_line, 0, 0, 1);
  }
  if (!text_window && a.first_column != 0 && a.visible_columns >= a.widest_line) {
    a.first_column = 0;
    if (n == 3) heading_area.first_column = 0;
    if (a.window != platform::no_window) repaint_area_rows(a.top_line, 0, 0, 1);
  } else if (text_window && a.visible_columns >= a.widest_line && a.first_column != 0) {
    scroll_columns(a, -a.first_column);
  }
  current_area = saved;
  if (a.window == platform::no_window) return;
  const int position = ring(a, a.top_line - a.first_line);
  int maximum = std::max(a.visible_rows, a.line_count);
  // A text window's thumb may stand past the end: the range grows with it.
  if (text_window && maximum - a.visible_rows < position) maximum += position + a.visible_rows - a.line_count;
  set_bar(a.window, platform::ScrollBarKind::vertical, {0, maximum, a.visible_rows + 1, position});
  if (n == 3) {
    // The spreadsheet moves sideways by its keys and its own column commands.
    if (platform::is_window_scroll_bar_shown(a.window, platform::ScrollBarKind::horizontal)) {
      platform::show_window_scroll_bar(a.window, platform::ScrollBarKind::horizontal, false);
    }
    return;
  }
  set_bar(a.window, platform::ScrollBarKind::horizontal, {0, a.widest_line, a.visible_columns + 1, a.first_column});
}

void text_area_scroll_msg(int n, bool vertical, std::uintptr_t param) {
  text_area* found = area_record(n);
  if (!found || found->capacity <= 0) return;
  select_text_area(n);
  text_area& a = *found;
  const int code = static_cast<int>(param & 0xFFFF);
  const int thumb = static_cast<int>((param >> 16) & 0xFFFF);
  if (vertical) {
    const int position = ring(a, a.top_line - a.first_line);
    int d = 0;
    switch (code) {
      case platform::scroll_line_up: d = -1; break;
      case platform::scroll_line_down: d = 1; break;
      case platform::scroll_page_up: d = -a.visible_rows; break;
      case platform::scroll_page_down: d = a.visible_rows; break;
      case platform::scroll_thumb_track: d = thumb - position; break;
      // The listing's first line, or its last at the bottom of the view.
      case platform::scroll_top: d = -position; break;
      case platform::scroll_bottom: d = std::max(a.line_count - a.visible_rows, 0) - position; break;
      default: break;
    }
    if (a.line_count - position < a.visible_rows) scroll_bars_pending = n;
    if (d != 0) {
      const bool range = range_shown(a);
      if (range) show_range_frame(1);
      if (d < 0) scroll_area_up(-d);
      else scroll_area_down(d);
      if (range) show_range_frame(0);
    }
    if (n == 3 && sheet_wide_line) unfocus_current_cell();
  } else if (n == 3) {
    int d = 0;
    switch (code) {
      case platform::scroll_line_up: d = -1; break;
      case platform::scroll_line_down: d = 1; break;
      case platform::scroll_page_up: d = -3; break;
      case platform::scroll_page_down: d = 3; break;
      case platform::scroll_thumb_track: d = thumb - database_column_position(); break;
      default: break;
    }
    if (d != 0) {
      cdb_sheet_scroll_columns(d);
      unfocus_current_cell();
    }
  } else {
    int d = 0;
    switch (code) {
      case platform::scroll_line_up: d = -1; break;
      case platform::scroll_line_down: d = 1; break;
      case platform::scroll_page_up: d = -a.widest_line / 4; break;
      case platform::scroll_page_down: d = a.widest_line / 4; break;
      case platform::scroll_thumb_track: d = thumb - a.first_column; break;
      default: break;
    }
    if (d != 0) {
      const bool range = range_shown(a);
      if (range) show_range_frame(1);
      scroll_columns(a, d);
      if (range) show_range_frame(0);
    }
  }
  update_scroll_bars(n);
}

void text_area_resize(int n, int width, int height) {
  text_area* found = area_record(n);
  if (!found || n <= 0 || n == heading_area_number) return;
  text_area& a = *found;
  const int old_rows = a.visible_rows;
  resize_text_area(a, width, height);
  if (!main_loop_running() || a.capacity <= 0) return;
  if (a.window != platform::no_window && a.visible_rows < old_rows) {
    const int y = a.top_margin + a.visible_rows * a.row_height - (sheet_like(a) ? 3 : 0);
    platform::invalidate(a.window, platform::Rect{0, y, std::max(width, 1), std::max(height, y + 1)}, true);
  }
  if (n == active_area && current_cell.field_code != 0 && !current_cell.in_heading &&
      (current_cell.screen_row < 0 || current_cell.screen_row >= a.visible_rows)) {
    // The cell cursor comes back into the smaller view.
    full_repaint_scroll = true;
    cursor_cell = current_cell;
    enter_cursor_cell(0);
    full_repaint_scroll = false;
  } else {
    update_scroll_bars(n);
  }
  if (a.window != platform::no_window) platform::update_window(a.window);
}
