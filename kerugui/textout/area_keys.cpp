// Navigation keys of the text areas: a text window scrolls by line and page and, with
// Shift, grows a selection of whole lines; the spreadsheet grows its row range with Shift
// or hands the key to the cell cursor.

#include <algorithm>

#include "Platform/Messages.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int key_page_up = 33, key_page_down = 34, key_end = 35, key_home = 36;
constexpr int no_range_id = 0x3fff;
constexpr int kind_row_number = 13;

int ring(const text_area& a, int slot) { return ((slot % a.capacity) + a.capacity) % a.capacity; }
int newest_slot(const text_area& a) { return ring(a, a.first_line + a.line_count - 1); }
int last_visible_slot(const text_area& a) {
  return ring(a, a.top_line + std::max(std::min(a.visible_rows, lines_from_top(a)), 1) - 1);
}

// The place among the area's lines of the line d rows from the current cell's; -1 when the
// area holds no such line.
int line_order(const text_area& a, int d) {
  const int order = ring(a, current_cell.line - a.first_line) + d;
  return order >= 0 && order < a.line_count ? order : -1;
}

// The id of the line d rows from the current cell's when that line continues the range (its
// first field has the range's code and is not the closing row), else -1.
int range_row_id(text_area& a, int d) {
  const int order = line_order(a, d);
  if (order < 0) return -1;
  const unsigned char* map = a.field_map(ring(a, a.first_line + order));
  const int id = map[3] << 8 | map[4];
  if (map[0] < field_descriptor_bytes || (map[1] << 8 | map[2]) != range_field_code || id == no_range_id) return -1;
  return id;
}

}  // namespace

bool stretch_range_to(int extent) {
  text_area* found = area_record(active_area);
  if (!found || found->capacity <= 0) return false;
  text_area& a = *found;
  const int far_id = extent == 0 ? current_cell.id : range_row_id(a, extent);
  if (far_id < 0) return false;
  show_range_frame(1);
  range_extent = extent;
  // The anchor is the range's far row, which the level hears of as its other end.
  range_anchor = far_id;
  const int end_row = current_cell.screen_row + range_extent;
  int rows = a.visible_rows;
  if (rows * a.row_height > a.area_height_px + 4 - a.top_margin) --rows;
  if (end_row < 0) scroll_area_up(-end_row);
  else if (end_row >= rows) scroll_area_down(end_row - rows + 1);
  show_range_frame(0);
  const int code = current_cell.field_code;
  current_cell.field_code = range_field_code;
  sheet_key_event_2(sheet_code_entered);
  current_cell.field_code = code;
  return true;
}

// Rows by which the range's end moves for one row in the direction (-1 up, +1 down): a pick of
// row numbers passes over the lines without one, which belong to the row above them (the
// members of a folded group, a row's continuation lines), so the end never stops inside a
// row; other picks take the next line or nothing. 0 when no row lies that way.
int range_extend_step(int direction) {
  text_area* found = area_record(active_area);
  if (!found || found->capacity <= 0) return 0;
  text_area& a = *found;
  for (int step = direction; line_order(a, range_extent + step) >= 0; step += direction) {
    if (range_extent + step == 0 || range_row_id(a, range_extent + step) >= 0) return step;
    if (field_kind(range_field_code) != kind_row_number) break;
  }
  return 0;
}

bool extend_range(int direction) {
  const int step = range_extend_step(direction);
  return step != 0 && stretch_range_to(range_extent + step);
}

namespace {

void extend_selection(text_area& a, int key) {
  const int page = std::max(a.visible_rows, 1);
  if (a.sel_anchor < 0 || a.sel_end < 0) {
    a.sel_anchor = a.top_line;
    if (key == vk_up || key == vk_down) {
      a.sel_end = a.top_line;
    } else if (key == key_page_down) {
      a.sel_end = last_visible_slot(a);
    } else {
      scroll_area_up(page);
      a.sel_end = a.top_line;
    }
  } else if (key == vk_down || key == key_page_down) {
    if (a.sel_end == newest_slot(a)) return;
    if (key == vk_down) {
      const bool at_bottom = a.sel_end == last_visible_slot(a);
      a.sel_end = ring(a, a.sel_end + 1);
      if (at_bottom) scroll_area_down(1);
    } else {
      scroll_area_down(page);
      a.sel_end = last_visible_slot(a);
    }
  } else {
    if (a.sel_end == a.first_line) return;
    if (key == vk_up) {
      const bool at_top = a.sel_end == a.top_line;
      a.sel_end = ring(a, a.sel_end - 1);
      if (at_top) scroll_area_up(1);
    } else {
      scroll_area_up(page);
      a.sel_end = a.top_line;
    }
  }
  ccl_flag_set(flag_text_has_selection);
  update_scroll_bars(a.number);
  current_area = &a;
  repaint_area_rows(a.top_line, 0, 0, 1);
}

}  // namespace

void text_area_nav_key(int key, int n) {
  text_area* found = area_record(n);
  if (!found || found->capacity <= 0 || n == heading_area_number || key == key_end || key == key_home) return;
  text_area& a = *found;
  const bool range = n == active_area && active_area != 0 && ccl_flag_test(flag_range_pick);
  if (key == vk_left || key == vk_right) {
    if (range && !shift_key_down) {
      cell_edit_state(0);
      sheet_navigate_key(key);
      return;
    }
    text_area_scroll_msg(n, false, key == vk_left ? platform::scroll_line_up : platform::scroll_line_down);
    return;
  }
  if (key != key_page_up && key != key_page_down && key != vk_up && key != vk_down) return;
  if ((n == 3 || n == 4) && n != active_area) return;
  select_text_area(n);
  if (range && (key == vk_up || key == vk_down)) {
    if (shift_key_down) {
      extend_range(key == vk_up ? -1 : 1);
    } else {
      cell_edit_state(0);
      sheet_navigate_key(key);
    }
    return;
  }
  if (!shift_key_down) {
    if (a.visible_rows >= a.line_count) return;
    const int page = std::max(a.visible_rows, 1);
    if (key == vk_up) scroll_area_up(1);
    else if (key == key_page_up) scroll_area_up(page);
    else if (key == vk_down) scroll_area_down(1);
    else scroll_area_down(page);
    update_scroll_bars(n);
    return;
  }
  if (a.line_count == 0 || n == 3 || n == 4) return;
  extend_selection(a, key);
}
