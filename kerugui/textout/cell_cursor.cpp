// The marks of the cell engine: the frame around the current cell with its value shown
// inverse (the caret as one normal character while it is edited in place), the command
// line's text shown inside the edited cell, and the thin frame around a row range.

#include <algorithm>
#include <string>

#include "Platform/Painting.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/text_area_paint.h"
#include "textout/textout.h"

int cell_edit_offset = 0;

namespace {

constexpr int kind_push_face = 14;
constexpr int kind_heavy = 10;
constexpr int grow_bits = 0x6000;
constexpr int no_range_id = 0x3fff;

enum frame_kind { focus_frame = -1, light_frame = 1, plain_frame = 2, heavy_frame = 3 };

frame_kind frame_of(const sheet_cell& c) {
  const int k = field_kind(c.field_code);
  if (k == kind_heavy) return heavy_frame;
  if (cell_edit_active == 0 && (k == 8 || k == 9)) return light_frame;
  if (k == 4 || k == 6) return focus_frame;
  return plain_frame;
}

int record_number(const text_area& a) { return &a == &heading_area ? 3 : a.number; }

void draw_frame(platform::DeviceContext& dc, const text_area& a, const sheet_cell& c, frame_kind kind) {
  platform::Rect r = platform::rect_of_size(a.left_margin + (c.start_column - a.first_column) * a.char_width - 2,
                                            a.top_margin + c.screen_row * a.row_height - 2, c.width * a.char_width + 4,
                                            a.char_height + 4);
  if (c.end_column - c.start_column < c.width ||
      (kind == plain_frame && record_number(a) == active_area && (c.field_code & grow_bits) != 0)) {
    r = platform::Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  }
  auto inset = [&](int d) { return platform::Rect{r.left + d, r.top + d, r.right - d, r.bottom - d}; };
  switch (kind) {
    case focus_frame: dc.focus_rect(r); break;
    case light_frame:
      frame_box(dc, r, sheet_text_colour);
      frame_box(dc, inset(1), sheet_back_colour);
      break;
    case plain_frame:
      frame_box(dc, r, sheet_text_colour);
      frame_box(dc, inset(1), sheet_text_colour);
      break;
    case heavy_frame: {
      const int step = cell_edit_active > 0 ? 1 : 2;
      for (int i = 0; i < 3; ++i) frame_box(dc, inset(i * step), sheet_text_colour);
      break;
    }
  }
}

// The cell's characters, exactly its width.
std::string cell_characters(const sheet_cell& c) {
  std::string text;
  for (int k = 0; k < c.width; ++k) {
    const char ch = c.text ? c.text[k] : '\0';
    if (ch == '\0') break;
    text += ch;
  }
  text.resize(static_cast<std::size_t>(std::max(c.width, 0)), ' ');
  return text;
}

text_area* cursor_record() {
  if (current_cell.field_code == 0) return nullptr;
  text_area* a = current_cell.in_heading ? &heading_area : area_record(active_area);
  if (!a || a->capacity <= 0 || current_cell.screen_row < 0 || current_cell.screen_row >= a->visible_rows)
    return nullptr;
  const platform::Window w = current_cell.in_heading ? text_areas[3].window : a->window;
  return w == platform::no_window ? nullptr : a;
}

platform::DeviceContext& record_dc(const text_area& a) {
  return platform::window_dc(&a == &heading_area ? text_areas[3].window : a.window);
}

// The command line's text from cell_edit_offset on, cut or padded to the cell, "_" at the
// caret; the offset follows the caret so that it stays inside the cell.
void paint_cell_edit_text(platform::DeviceContext& dc, const text_area& a) {
  if (!textout_hooks.command_edit_text) return;
  if (sheet_hooks.interaction_active && sheet_hooks.interaction_active() != 0) return;
  int caret = 0;
  const std::string line = textout_hooks.command_edit_text(&caret, nullptr);
  const int width = std::max(current_cell.width, 1);
  caret = std::clamp(caret, 0, static_cast<int>(line.size()));
  int first = std::min(cell_edit_offset, caret);
  if (caret - first - width + 1 > 0) first = caret - width + 1;
  // A short tail fills the cell from further left, but never so far that the caret's "_"
  // would fall beyond the cell onto the next field.
  while (first > 0 && static_cast<int>(line.size()) - first < width && caret - first < width - 1) --first;
  std::string shown = line.substr(static_cast<std::size_t>(std::min<int>(first, static_cast<int>(line.size()))));
  shown.resize(static_cast<std::size_t>(width), ' ');
  const int x = a.left_margin + (current_cell.start_column - a.first_column) * a.char_width;
  const int y = a.top_margin + current_cell.screen_row * a.row_height;
  dc.set_text_align(platform::TextAlign::baseline);
  dc.set_background_mode(platform::BackgroundMode::opaque);
  dc.set_background_colour(sheet_back_colour);
  dc.set_text_colour(sheet_text_colour);
  dc.text_out({x, y + a.baseline}, shown);
  dc.set_background_mode(platform::BackgroundMode::transparent);
  dc.text_out({x + (caret - first) * a.char_width, y + a.baseline}, "_");
  dc.set_background_mode(platform::BackgroundMode::opaque);
  cell_edit_offset = first;
}

}  // namespace

void paint_cell_mark(platform::DeviceContext& dc, text_area& a, int mode) {
  const sheet_cell& c = current_cell;
  if (c.field_code == 0) return;
  const int k = field_kind(c.field_code);
  const int x = a.left_margin + (c.start_column - a.first_column) * a.char_width;
  const int y = a.top_margin + c.screen_row * a.row_height;
  if (mode >= 0 && (c.value_type != 0 || k == kind_push_face)) {
    if (cell_edit_active < 0) {
      dc.fill_rect(platform::rect_of_size(x, y, c.width * a.char_width, a.char_height),
                   platform::Brush{false, k == kind_push_face ? sheet_face_colour : sheet_back_colour});
      // The value being typed in the command line stays in its cell through every repaint
      // of the row, until the cell is entered anew or left.
      if (c.value_type != 0) paint_cell_edit_text(dc, a);
    } else if (k != kind_push_face) {
      const std::string text = cell_characters(c);
      dc.set_background_mode(platform::BackgroundMode::opaque);
      const bool inverse = cell_edit_active < 2;
      dc.set_background_colour(inverse ? sheet_text_colour : sheet_back_colour);
      dc.set_text_colour(inverse ? sheet_back_colour : sheet_text_colour);
      dc.text_out({x, y + a.baseline}, text);
      dc.set_background_colour(sheet_back_colour);
      dc.set_text_colour(sheet_text_colour);
      const int caret = c.caret_column - c.start_column;
      if (cell_edit_active == 1 && caret >= 0 && caret < static_cast<int>(text.size())) {
        dc.text_out({x + caret * a.char_width, y + a.baseline}, text.substr(static_cast<std::size_t>(caret), 1));
      }
    }
  }
  if (mode != 0) draw_frame(dc, a, c, frame_of(c));
}

std::size_t cell_mark_look(const text_area& a, int mode, std::string& look) {
  const sheet_cell& c = current_cell;
  if (c.field_code == 0) return std::string::npos;
  const int grows = record_number(a) == active_area ? 1 : 0;
  for (const int v : {mode, c.field_code, c.start_column, c.end_column, c.caret_column, c.width, c.screen_row,
                      c.value_type, cell_edit_active, grows})
    look.append(reinterpret_cast<const char*>(&v), sizeof v);
  const std::size_t characters_at = look.size();
  look += cell_characters(c);
  // The value typed in the command line shows in the cell.
  if (mode >= 0 && c.value_type != 0 && cell_edit_active < 0 && textout_hooks.command_edit_text) {
    int caret = 0;
    look += textout_hooks.command_edit_text(&caret, nullptr);
    const int asking = sheet_hooks.interaction_active ? sheet_hooks.interaction_active() : 0;
    for (const int v : {caret, cell_edit_offset, asking}) look.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  return characters_at;
}

void paint_current_cell(int mode) {
  text_area* a = cursor_record();
  if (!a) return;
  paint_cell_mark(record_dc(*a), *a, mode);
}

void draw_cell_edit_text() {
  text_area* a = cursor_record();
  if (!a || current_cell.value_type == 0) return;
  // The row is owed, not drawn: a line typed and run leaves the cell as it was before the
  // window is next shown, and then nothing is painted at all.
  owe_sheet_row(*a, current_cell.screen_row);
}

void show_range_frame(int erase) {
  text_area* found = area_record(active_area);
  if (!found || found->window == platform::no_window || found->capacity <= 0 || current_cell.line < 0) return;
  text_area& a = *found;
  int row = current_cell.screen_row;
  int line = current_cell.line;
  int rows = range_extent;
  if (rows < 0) {
    row += rows;
    line = ((line + rows) % a.capacity + a.capacity) % a.capacity;
    rows = -rows;
  }
  ++rows;
  if (!erase) range_extra_rows = 0;
  if (field_kind(range_field_code) != kind_heavy) {
    const int newest = (a.first_line + a.line_count - 1) % a.capacity;
    for (int s = (line + rows - 1) % a.capacity; s != newest;) {
      s = (s + 1) % a.capacity;
      const unsigned char* map = a.field_map(s);
      // Lines of the last picked row continue it up to the next row's own selector.
      if (map[0] < field_descriptor_bytes || (map[1] << 8 | map[2]) == range_field_code ||
          (map[3] << 8 | map[4]) == no_range_id)
        break;
      ++rows;
      if (!erase) ++range_extra_rows;
    }
  }
  text_area* saved = current_area;
  current_area = &a;
  if (erase) {
    // What the frame covered comes back with the rows.
    const int first = std::max(row - 1, 0);
    const int last = std::min(row + rows, a.visible_rows - 1);
    for (int r = first; r <= last && r < lines_from_top(a); ++r) {
      paint_text_row(a.top_margin + r * a.row_height, (a.top_line + r) % a.capacity, 1);
    }
  } else {
    platform::DeviceContext& dc = platform::window_dc(a.window);
    const int x = a.left_margin + (current_cell.start_column - a.first_column) * a.char_width - 4;
    const int y = a.top_margin + row * a.row_height - 4;
    // rows counts the picked rows: the bottom edge keeps to the last one's gap below its
    // text as the top edge keeps to the gap above the first.
    const platform::Rect frame{x + 1, y + 1, x + current_cell.width * a.char_width + 7,
                               y + (rows - 1) * a.row_height + a.char_height + 7};
    // Above the first row the frame stays off the heading lines.
    if (row < 0 && a.top_margin > a.row_height)
      dc.set_clip(platform::Rect{0, a.top_margin - 2, a.line_width_px, a.area_height_px});
    frame_box(dc, frame, sheet_text_colour);
    dc.set_clip(std::nullopt);
    const int strip = a.visible_rows * a.row_height + a.top_margin - 2;
    if (row + rows >= a.visible_rows && a.area_height_px - strip > 2) {
      dc.fill_rect(platform::Rect{0, strip, a.line_width_px, a.area_height_px},
                   platform::Brush{false, sheet_back_colour});
    }
  }
  current_area = saved;
}
