// The records of the text areas and the storing of finished output lines in their rings.

#include "textout/text_area.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"

#include "base/base.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

text_area text_areas[5];
text_area heading_area;
text_area* current_area = &text_areas[1];
int active_area = 0;
int scroll_bars_pending = -1;
bool area_full_flag = false;
bool sheet_wide_line = false;
bool mouse_busy = false;

namespace {

constexpr int wide_line_length = 82;
constexpr int page_lines = 3998;

int field_map_bytes(int n) {
  if (n == 1 || n == 2) return 61;
  if (n == 0) return 1;
  return 241;
}

// Without a font of the user's the areas draw in the stock fixed-pitch font, at the size
// that fills their own 8 x 16 cells: on a screen and headless alike, so that captures show
// what the screen shows.
platform::FontSpec stock_area_font() {
  platform::FontSpec s = platform::stock_font_spec(platform::StockFont::fixed);
  const text_area cell;
  s.height = cell.char_height;
  s.width = cell.char_width;
  return s;
}

std::optional<platform::FontSpec> area_font;

// The area draws in the chosen font, its cells as large as the font's characters.
void use_area_font(text_area& a) {
  const platform::Font font(text_area_font_spec());
  const platform::TextMetrics m = font.metrics();
  a.char_width = std::max(1, m.average_char_width);
  a.char_height = std::max(1, m.height);
  a.baseline = m.ascent;
  if (a.window != platform::no_window) platform::window_dc(a.window).select_font(font);
}

}  // namespace

text_area* area_record(int n) {
  if (n == heading_area_number) return &heading_area;
  if (n < 0 || n > 4) return nullptr;
  return &text_areas[n];
}

int create_text_area(platform::Window window, int n, int capacity, int width, int height) {
  text_area* a = area_record(n);
  if (!a || capacity <= 0) return status_no_room;
  *a = text_area{};
  a->number = n;
  a->window = window;
  a->capacity = capacity;
  a->field_map_size = field_map_bytes(n == heading_area_number ? 3 : n);
  const bool sheet = n == 3 || n == 4 || n == heading_area_number;
  a->left_margin = sheet ? 4 : 2;
  a->top_margin = sheet ? 3 : 2;
  use_area_font(*a);
  a->row_height = a->char_height + (sheet ? 7 : 1);
  // Both empty after the reset above, so each is made anew, of zeros.
  a->texts.resize(static_cast<std::size_t>(capacity) * output_line_size);
  a->field_maps.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(a->field_map_size));
  if (n == 1 || n == 2) {
    a->backgrounds.assign(static_cast<std::size_t>(capacity), platform::rgb(255, 255, 255));
    a->foregrounds.assign(static_cast<std::size_t>(capacity), platform::rgb(0, 0, 0));
  }
  resize_text_area(*a, width, height);
  return 0;
}

void resize_text_area(text_area& a, int width, int height) {
  a.line_width_px = width;
  a.area_height_px = height;
  if (&a == &text_areas[3]) {
    // The spreadsheet counts the row its bottom edge cuts (whose lower pixels are only the
    // gap below the characters); scrolling leaves that row out where it does not show.
    a.visible_rows = std::clamp((height - a.top_margin + 4) / a.row_height + 1, 0, std::max(a.capacity, 0));
    // Below fixed heading lines one body row always shows.
    if (heading_area.visible_rows > 0) a.visible_rows = std::clamp(a.visible_rows, 1, a.capacity);
  } else {
    a.visible_rows = std::max(0, (height - a.top_margin) / a.row_height);
  }
  a.visible_columns = std::max(0, (width - a.left_margin) / a.char_width);
}

void show_heading_lines(int n) {
  text_area& sheet = text_areas[3];
  if (heading_area.capacity <= 0 || sheet.capacity <= 0) return;
  heading_area.visible_rows = std::clamp(n, 0, heading_area.capacity);
  heading_area.window = sheet.window;
  heading_area.row_height = sheet.row_height;
  heading_area.first_column = sheet.first_column;
  sheet.top_margin =
      heading_area.visible_rows > 0 ? heading_area.visible_rows * sheet.row_height + 2 : heading_area.top_margin;
  resize_text_area(sheet, sheet.line_width_px, sheet.area_height_px);
}

void select_text_area(int n) {
  text_area* a = area_record(n);
  if (a) current_area = a;
}

int lines_from_top(const text_area& a) {
  if (a.line_count == 0 || a.capacity <= 0) return 0;
  const int offset = (a.top_line - a.first_line + a.capacity) % a.capacity;
  return offset < a.line_count ? a.line_count - offset : 0;
}

void add_area_line(int n, int field_bytes, const char* text, const unsigned char* fields) {
  if (n < 0 || n > 4) return;
  // Output comes forward, except over an open sheet: the sheet keeps the keyboard and stays in
  // sight while the lines its own commands print (echoes, "Tolerance set") go behind it.
  if ((n == 1 || n == 2) && sheet_level == 0 && textout_hooks.bring_to_front) textout_hooks.bring_to_front(n);
  select_text_area(n);
  text_area* r = current_area;
  if (n == 3 && heading_area.capacity > 0 && heading_area.line_count < heading_area.visible_rows) r = &heading_area;
  if (r->capacity <= 0) return;
  const bool current_window = n == current_text_window;
  const bool page_mode = current_window && output_page_mode_on();
  int e = std::min(lines_from_top(*r), r->visible_rows);
  bool new_page = false;
  int slot = 0;
  if (current_window) {
    if (mouse_busy) return;
    if (page_mode) {
      if (!text_window_switched) {
        if (r->page_countdown == 0) return;
        --r->page_countdown;
      } else if (*text) {
        r->page_countdown = page_lines;
        e = 0;
        new_page = true;
      }
    } else if (lines_from_top(*r) > r->visible_rows) {
      scroll_area_to_end(*r);
      e = r->visible_rows;
    }
    slot = (r->first_line + r->line_count) % r->capacity;
    if (r->line_count < r->capacity) {
      ++r->line_count;
    } else {
      r->first_line = (r->first_line + 1) % r->capacity;
    }
    r->widest_line = std::max(r->widest_line, static_cast<int>(std::strlen(text)) + 2);
    scroll_bars_pending = n;
    ccl_flag_set(flag_text_has_lines);
    if (r->sel_anchor >= 0 && r->sel_end >= 0) ccl_flag_set(flag_text_has_selection);
    else ccl_flag_clear(flag_text_has_selection);
  } else {
    if (r->line_count >= r->capacity) {
      area_full_flag = true;
      return;
    }
    slot = r->line_count++;
    if (static_cast<int>(std::strlen(text)) > wide_line_length) {
      sheet_wide_line = true;
      scroll_bars_pending = 3;
    }
  }
  ++r->lines_revision;
  std::strncpy(r->line(slot), text, output_line_size - 1);
  r->line(slot)[output_line_size - 1] = '\0';
  const int bytes = std::clamp(field_bytes, 0, r->field_map_size - 1);
  unsigned char* map = r->field_map(slot);
  map[0] = static_cast<unsigned char>(bytes);
  if (bytes > 0) std::memcpy(map + 1, fields, static_cast<std::size_t>(bytes));
  if (n == active_area) return;
  bool scroll_up = false;
  if (e == r->visible_rows) {
    if (current_window && !page_mode && r->visible_rows > 0) {
      r->top_line = (r->top_line + 1) % r->capacity;
      e = r->visible_rows - 1;
      scroll_up = true;
    } else {
      e = -1;
    }
  }
  if (new_page) {
    r->top_line = slot;
    text_window_switched = false;
  }
  paint_added_line(*r, e, scroll_up, new_page);
}

void reset_text_areas() {
  for (text_area& a : text_areas) a = text_area{};
  heading_area = text_area{};
  current_area = &text_areas[1];
  active_area = 0;
  scroll_bars_pending = -1;
  area_full_flag = false;
  sheet_wide_line = false;
  mouse_busy = false;
  detached_cell_code = 0;
  last_text_window = 1;
}

void set_text_area_font(const platform::FontSpec* spec) {
  area_font = spec ? std::optional<platform::FontSpec>(*spec) : std::nullopt;
}

platform::FontSpec text_area_font_spec() { return area_font ? *area_font : stock_area_font(); }
