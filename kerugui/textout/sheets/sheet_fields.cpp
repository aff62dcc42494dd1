// Finding the fields of sheet lines: by code and id after the sheet was printed again, and
// by arrow direction when the cursor moves.

#include <algorithm>
#include <optional>
#include <cstring>

#include "base/base.h"
#include "textout/database/cdb_sheet.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"

namespace {

constexpr int skip_bit = 0x8000;
constexpr int far_column = 129;
constexpr int option_kind = 0x2000, option_marked = 0x1000;

struct field {
  int code, id, start, end;
};

// Lines are addressed by their order from the area's first line.
int line_slot(const text_area& a, int k) { return (a.first_line + k) % a.capacity; }
int order_of_slot(const text_area& a, int slot) { return (slot - a.first_line + a.capacity) % a.capacity; }

int field_count(text_area& a, int k) { return a.field_map(line_slot(a, k))[0] / 6; }

field field_at(text_area& a, int k, int n) {
  const unsigned char* d = a.field_map(line_slot(a, k)) + 1 + 6 * n;
  return {d[0] << 8 | d[1], d[2] << 8 | d[3], d[4], d[5]};
}

void fill_cell(text_area& a, int k, const field& f, int caret, sheet_cell& c) {
  c.field_code = f.code;
  c.id = f.id;
  c.start_column = f.start;
  c.end_column = f.end;
  c.width = f.end - f.start;
  c.caret_column = std::clamp(caret, f.start, std::max(f.start, f.end - 1));
  c.value_type = 0;
  c.value_changed = 0;
  c.line = line_slot(a, k);
  c.screen_row = k - order_of_slot(a, a.top_line);
  c.text = a.line(c.line) + f.start;
  c.in_heading = &a == &heading_area ? 1 : 0;
}

int middle_column() { return (current_cell.start_column + current_cell.end_column) / 2; }

text_area& active_record() { return text_areas[level_area()]; }

bool headings_shown() {
  return active_area == command_slot && heading_area.visible_rows > 0 && heading_area.line_count > 0;
}

// An option is the same field whether or not it is marked: a click that changes the choice
// reprints it with the other mark and the cursor stays on it.
bool same_code(int printed, int wanted) {
  if (printed == wanted) return true;
  return (printed & option_kind) && (wanted & option_kind) && (printed ^ wanted) == option_marked;
}

bool find_in(text_area& a) {
  if (a.capacity <= 0) return false;
  for (int k = 0; k < a.line_count; ++k) {
    for (int n = 0; n < field_count(a, k); ++n) {
      const field f = field_at(a, k, n);
      if (same_code(f.code, cursor_cell.field_code) && f.id == cursor_cell.id) {
        fill_cell(a, k, f, f.start, cursor_cell);
        return true;
      }
    }
  }
  return false;
}

// The first field starting at or after column (forwards), or the last ending at or before
// it (backwards), of line k.
std::optional<field> horizontal(text_area& a, int k, int column, bool forwards) {
  std::optional<field> found;
  for (int n = 0; n < field_count(a, k); ++n) {
    const field f = field_at(a, k, n);
    if (f.code & skip_bit) continue;
    if (forwards && f.start >= column) return f;
    if (!forwards && f.end <= column) found = f;
  }
  return found;
}

std::optional<field> containing(text_area& a, int k, int column) {
  for (int n = 0; n < field_count(a, k); ++n) {
    const field f = field_at(a, k, n);
    if (!(f.code & skip_bit) && f.start <= column && column < f.end) return f;
  }
  return std::nullopt;
}

bool take(text_area& a, int k, const std::optional<field>& f, int caret) {
  if (!f) return false;
  fill_cell(a, k, *f, caret, cursor_cell);
  return true;
}

// Kinds a click on a label may snap to: values and commands, not buttons or row numbers.
bool snap_kind(int code) {
  const int kind = field_kind(code);
  return kind <= 3 || kind == 8 || kind == 9;
}

// The field at a column of line k, or the one a click on its label means: the next field
// to the right with no bar between, on the line's text.
std::optional<field> field_at_column(text_area& a, int k, int column, bool snap) {
  if (const auto f = containing(a, k, column); f) return f;
  const char* text = a.line(line_slot(a, k));
  if (!snap || column >= static_cast<int>(std::strlen(text))) return std::nullopt;
  for (int n = 0; n < field_count(a, k); ++n) {
    const field f = field_at(a, k, n);
    if (f.start <= column) continue;
    if (std::memchr(text + column, '|', static_cast<std::size_t>(f.start - column))) return std::nullopt;
    if (f.code & skip_bit || !snap_kind(f.code)) return std::nullopt;
    return f;
  }
  return std::nullopt;
}

// From line first on in the direction, the field under the column (or nearest it), as Up
// and Down look for it.
bool vertical_search(text_area& a, int first, int column, bool forwards) {
  const int step = forwards ? 1 : -1;
  for (int k = first; k >= 0 && k < a.line_count; k += step) {
    if (take(a, k, containing(a, k, column), column)) return true;
    // A field straight above or below two lines away beats a misaligned one on this line.
    const int next = k + step;
    if (next >= 0 && next < a.line_count && take(a, next, containing(a, next, column), column)) return true;
    if (take(a, k, horizontal(a, k, column, false), column)) return true;
    if (take(a, k, horizontal(a, k, column, true), column)) return true;
  }
  return false;
}

}  // namespace

bool hit_test_field(int x, int y, sheet_cell& cell) {
  cell.field_code = 0;
  text_area* found = current_area;
  if (!found) return false;
  if (found == &text_areas[3] && heading_area.visible_rows > 0 && y < found->top_margin) found = &heading_area;
  text_area& a = *found;
  if (a.capacity <= 0 || a.visible_rows <= 0) return false;
  const int column = (a.char_width * a.first_column + x - a.left_margin) / std::max(a.char_width, 1);
  const int offset = y - a.top_margin;
  if (x - a.left_margin + a.char_width * a.first_column < 0 || offset < 0) return false;
  const int row = offset / std::max(a.row_height, 1);
  if (row >= a.visible_rows || row >= lines_from_top(a)) return false;
  // The lowest pixel rows of a sheet row are the gap between rows.
  if (offset % a.row_height >= a.char_height + 3) return false;
  const int k = order_of_slot(a, a.top_line) + row;
  const bool active = &a == &heading_area || a.number == active_area;
  const bool snap = active && sheet_levels[sheet_level].flag_word == 0;
  const auto f = field_at_column(a, k, column, snap);
  if (!f) return false;
  fill_cell(a, k, *f, std::max(column, f->start), cell);
  return true;
}

bool find_field() {
  if (cursor_cell.field_code == 0) return false;
  if (headings_shown() && find_in(heading_area)) return true;
  return find_in(active_record());
}

bool find_field_on_row_above() {
  if (cursor_cell.field_code == 0 || cursor_cell.id >= argument_id_first) return false;
  text_area& a = active_record();
  if (a.capacity <= 0) return false;
  std::optional<std::pair<int, field>> nearest;
  for (int k = 0; k < a.line_count; ++k) {
    for (int n = 0; n < field_count(a, k); ++n) {
      const field f = field_at(a, k, n);
      if (same_code(f.code, cursor_cell.field_code) && f.id < cursor_cell.id && (!nearest || f.id > nearest->second.id))
        nearest = {k, f};
    }
  }
  if (!nearest) return false;
  fill_cell(a, nearest->first, nearest->second, nearest->second.start, cursor_cell);
  return true;
}

bool move_cursor_by_key(int key, int area) {
  text_area& a = area == heading_area_number ? heading_area : active_record();
  if (a.capacity <= 0 || a.line_count == 0) return false;
  const bool forwards = key == vk_right || key == vk_down;
  const bool vertical = key == vk_up || key == vk_down;
  const int top = order_of_slot(a, a.top_line);
  if (current_cell.field_code == 0) {
    if (forwards) {
      for (int k = std::min(top, a.line_count - 1); k < a.line_count; ++k) {
        if (take(a, k, horizontal(a, k, 0, true), 0)) return true;
      }
      return false;
    }
    for (int k = std::min(top + a.visible_rows, a.line_count) - 1; k >= 0; --k) {
      if (const auto f = horizontal(a, k, far_column, false); f) return take(a, k, f, f->start);
    }
    return false;
  }
  const int k0 = order_of_slot(a, current_cell.line);
  if (!vertical) {
    const auto beside = horizontal(a, k0, forwards ? current_cell.end_column : current_cell.start_column, forwards);
    if (forwards) {
      if (take(a, k0, beside, 0)) return true;
      for (int k = k0 + 1; k < a.line_count; ++k) {
        if (take(a, k, horizontal(a, k, 0, true), 0)) return true;
      }
      return false;
    }
    if (beside) return take(a, k0, beside, beside->start);
    for (int k = k0 - 1; k >= 0; --k) {
      if (const auto f = horizontal(a, k, far_column, false); f) return take(a, k, f, f->start);
    }
    return false;
  }
  return vertical_search(a, k0 + (forwards ? 1 : -1), (current_cell.start_column + current_cell.end_column) / 2,
                         forwards);
}

// On the database sheet a row goes on in the columns beyond the shown ones: past its first
// or last shown cell the sheet moves sideways, not to another row or into the heading.
bool database_row_goes_on(int key) {
  if ((key != vk_left && key != vk_right) || active_area != command_slot || !cdb_sheet_open() ||
      current_cell.in_heading || !cdb_sheet_data_cell(current_cell.field_code))
    return false;
  const bool forwards = key == vk_right;
  text_area& a = active_record();
  const int k0 = order_of_slot(a, current_cell.line);
  const auto beside = horizontal(a, k0, forwards ? current_cell.end_column : current_cell.start_column, forwards);
  return (!beside || !cdb_sheet_data_cell(beside->code)) && cdb_sheet_can_scroll(forwards ? 1 : -1);
}

bool area_cursor_key(int key) {
  if (database_row_goes_on(key)) return false;
  if (active_area != command_slot || !headings_shown()) return move_cursor_by_key(key, active_area);
  const int saved = current_cell.field_code;
  bool moved = false;
  if (key == vk_left || key == vk_up) {
    if (current_cell.in_heading && saved != 0) {
      moved = move_cursor_by_key(key, heading_area_number);
    } else {
      // Up from the first scrolling row goes on into the heading lines.
      moved = move_cursor_by_key(key, 3);
      if (!moved && key == vk_up && saved != 0) {
        // Up from the first scrolling row keeps its column into the heading lines.
        moved = vertical_search(heading_area, heading_area.line_count - 1, middle_column(), false);
      } else if (!moved) {
        current_cell.field_code = 0;
        moved = move_cursor_by_key(key, heading_area_number);
      }
    }
  } else if (!current_cell.in_heading && saved != 0) {
    moved = move_cursor_by_key(key, 3);
  } else {
    moved = move_cursor_by_key(key, heading_area_number);
    if (!moved && key == vk_down && saved != 0) {
      // Down from the last heading line keeps its column into the first scrolling row shown.
      text_area& body = active_record();
      moved = body.capacity > 0 && vertical_search(body, order_of_slot(body, body.top_line), middle_column(), true);
    } else if (!moved) {
      current_cell.field_code = 0;
      moved = move_cursor_by_key(key, 3);
    }
  }
  current_cell.field_code = saved;
  return moved;
}
