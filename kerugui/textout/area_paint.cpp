// Painting the rows of the text areas into their windows' canvases, outside paint messages.
// Lines printed to a text window are owed to it and paid together when the window is next
// shown, read or drawn into: one move of the contents for every line that scrolled and
// the rows still in view, so a command that prints thousands of lines paints a window's
// worth. A paint message repaints only the rows it covers.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "base/base.h"
#include "textout/browse_list.h"
#include "textout/text_area.h"
#include "textout/text_area_paint.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

constexpr platform::Colour sys_back_colour = platform::rgb(255, 255, 255);
constexpr platform::Colour sys_text_colour = platform::rgb(0, 0, 0);
constexpr platform::Colour link_colour = 0xFF0000;
constexpr platform::Colour link_underline_colour = 0xDE0000;
constexpr int link_code = 0x4000;

platform::DeviceContext* paint_dc = nullptr;

platform::DeviceContext* dc_of(const text_area& a) {
  if (paint_dc) return paint_dc;
  return a.window == platform::no_window ? nullptr : &platform::window_dc(a.window);
}

// Whether ring slot s lies in the mouse selection, counted in ring order from first_line.
bool slot_selected(const text_area& a, int s) {
  if (a.sel_anchor < 0 || a.sel_end < 0) return false;
  if (a.sel_anchor == a.sel_end) return s == a.sel_anchor;
  const bool anchor_after = a.sel_anchor >= a.first_line;
  const bool end_after = a.sel_end >= a.first_line;
  if (anchor_after == end_after) {
    return s >= std::min(a.sel_anchor, a.sel_end) && s <= std::max(a.sel_anchor, a.sel_end);
  }
  if (a.sel_end < a.sel_anchor) return s >= a.sel_anchor || s <= a.sel_end;
  return s >= a.sel_end || s <= a.sel_anchor;
}

void clear_rect(platform::DeviceContext& dc, int x, int y, int w, int h) {
  if (w > 0 && h > 0) dc.fill_rect(platform::rect_of_size(x, y, w, h), platform::Brush{false, sys_back_colour});
}

bool is_sheet(const text_area& a) { return a.number == 3 || a.number == 4 || &a == &heading_area; }

// The memory of what a sheet's window shows, unless the drawing goes through a paint
// message's context, which sees only its invalid area.
shown_rows* memory_of(text_area& a) {
  if (paint_dc || !is_sheet(a)) return nullptr;
  return &(&a == &heading_area ? text_areas[3] : a).shown;
}

std::string blank_look(int width) { return "blank " + std::to_string(width); }

// Pixel rows [top, bottom) of a sheet cleared across `width`, unless they show blank already.
void clear_sheet_band(platform::DeviceContext& dc, shown_rows* shown, int width, int top, int bottom) {
  if (bottom <= top || width <= 0) return;
  const std::string blank = blank_look(width);
  if (shown && shown->shows(dc, top, bottom, blank)) return;
  clear_rect(dc, 0, top, width, bottom - top);
  if (shown) shown->painted(dc, top, bottom, blank);
}

void draw_text(platform::DeviceContext& dc, const text_area& a, int y, int column, std::string_view text,
               platform::Colour fore, platform::Colour back) {
  dc.set_text_colour(fore);
  dc.set_background_colour(back);
  dc.text_out({a.left_margin + (column - a.first_column) * a.char_width, y + a.baseline}, text);
}

// Links drawn blue and underlined between the line's own coloured text.
void draw_with_links(platform::DeviceContext& dc, text_area& a, int y, int slot, std::string_view text,
                     platform::Colour fore, platform::Colour back) {
  const unsigned char* map = a.field_map(slot);
  int drawn = 0;
  const int length = static_cast<int>(text.size());
  for (int k = 0; k + 6 <= map[0]; k += 6) {
    const unsigned char* d = map + 1 + k;
    if ((d[0] << 8 | d[1]) != link_code) continue;
    const int start = std::min<int>(d[4], length);
    const int end = std::clamp<int>(d[5], start, length);
    if (start > drawn) draw_text(dc, a, y, drawn, text.substr(drawn, start - drawn), fore, back);
    draw_text(dc, a, y, start, text.substr(start, end - start), link_colour, back);
    const int x0 = a.left_margin + (start - a.first_column) * a.char_width;
    const int x1 = a.left_margin + (end - a.first_column) * a.char_width;
    const platform::Pen previous = dc.select_pen({platform::LineStyle::solid, 0, link_underline_colour});
    dc.move_to({x0, y + a.char_height - 1});
    dc.line_to({x1, y + a.char_height - 1});
    dc.select_pen(previous);
    drawn = end;
  }
  if (drawn < length) draw_text(dc, a, y, drawn, text.substr(drawn), fore, back);
}

void paint_window_row(platform::DeviceContext& dc, text_area& a, int y, int slot, int mode) {
  const std::string_view text = a.line(slot);
  if (a.number == 0 && slot == list_row) {
    // The browse list's highlighted row: inverse over the whole line.
    clear_rect(dc, a.left_margin - a.first_column * a.char_width, y, a.line_length * a.char_width, a.char_height);
    dc.set_background_mode(platform::BackgroundMode::opaque);
    draw_text(dc, a, y, 0, text, sys_back_colour, sys_text_colour);
    dc.set_background_colour(sys_back_colour);
    dc.set_text_colour(sys_text_colour);
    return;
  }
  if (!text.empty()) {
    // The pixel rows between the text and the next row belong to this row: cleared before
    // the text, whose glyphs may reach into them, so that a row shows what its own line
    // draws however often a line was painted there before.
    clear_rect(dc, 0, y + a.char_height, a.line_width_px, a.row_height - a.char_height);
    const bool coloured = !a.backgrounds.empty();
    platform::Colour back = coloured ? a.backgrounds[slot] : sys_back_colour;
    platform::Colour fore = coloured ? a.foregrounds[slot] : sys_text_colour;
    dc.set_background_mode(platform::BackgroundMode::opaque);
    if (a.sel_anchor >= 0 && a.sel_end >= 0) {
      if (slot_selected(a, slot)) std::swap(back, fore);
      draw_text(dc, a, y, 0, text, fore, back);
    } else if (pref_bool(pref_highlight_text_links)) {
      draw_with_links(dc, a, y, slot, text, fore, back);
    } else {
      draw_text(dc, a, y, 0, text, fore, back);
    }
    dc.set_background_colour(sys_back_colour);
    dc.set_text_colour(sys_text_colour);
  }
  clear_rect(dc, 0, y, a.left_margin, a.char_height);
  const int length = static_cast<int>(text.size());
  const int tail = a.first_column + a.line_length - length;
  if (mode != 0 && tail > 0) {
    clear_rect(dc, a.left_margin + (length - a.first_column) * a.char_width, y, tail * a.char_width, a.char_height + 1);
  }
}

}  // namespace

void paint_text_row(int y, int slot, int mode) {
  text_area& a = *current_area;
  platform::DeviceContext* dc = dc_of(a);
  if (!dc || slot < 0 || slot >= a.capacity) return;
  dc->set_text_align(platform::TextAlign::baseline);
  if (is_sheet(a)) paint_sheet_row(*dc, a, y, slot, mode, memory_of(a));
  else paint_window_row(*dc, a, y, slot, mode);
}

void repaint_area_rows(int line_slot, int y_from, int y_to, int mode) {
  text_area& a = current_area == &heading_area ? text_areas[3] : *current_area;
  current_area = &a;
  if (a.line_count == 0 || a.capacity <= 0) {
    a.top_line = 0;
    return;
  }
  a.top_line = ((line_slot % a.capacity) + a.capacity) % a.capacity;
  const int bottom = y_to == 0 ? a.area_height_px : y_to;
  const int remaining = lines_from_top(a);
  int row = 0;
  for (; row < a.visible_rows && row < remaining; ++row) {
    const int y = a.top_margin + row * a.row_height;
    if (y >= y_from - a.char_height && y <= bottom) paint_text_row(y, (a.top_line + row) % a.capacity, 1);
  }
  platform::DeviceContext* dc = dc_of(a);
  if (mode != 0 && dc && row < a.visible_rows) {
    const int y = a.top_margin + row * a.row_height;
    // A sheet row's band starts 3 pixels above its characters: its frames and buttons do.
    if (is_sheet(a)) clear_sheet_band(*dc, memory_of(a), a.line_width_px, y - 3, a.area_height_px);
    else clear_rect(*dc, 0, y, a.line_width_px, a.area_height_px - y);
  }
}

void scroll_area_to_end(text_area& a) {
  const int newest = (a.first_line + a.line_count - 1) % a.capacity;
  a.top_line = ((newest - a.visible_rows + 1) % a.capacity + a.capacity) % a.capacity;
  if (a.window == platform::no_window) return;
  text_area* saved = current_area;
  current_area = &a;
  repaint_area_rows(a.top_line, 0, 0, 1);
  current_area = saved;
}

void paint_added_line(text_area& a, int e, bool scroll_up, bool new_page) {
  if (a.window == platform::no_window) return;
  if (new_page) {
    a.owed_clear = true;
    a.owed_scroll = 0;
    a.owed_first_row = -1;
  }
  if (scroll_up) {
    // The rows owed so far move up with the contents; one that leaves the view is not painted.
    ++a.owed_scroll;
    if (a.owed_first_row >= 0) {
      a.owed_first_row = std::max(a.owed_first_row - 1, 0);
      if (--a.owed_last_row < 0) a.owed_first_row = -1;
    }
  }
  if (e >= 0 && a.owed_first_row < 0) {
    a.owed_first_row = e;
    a.owed_last_row = e;
  } else if (e >= 0) {
    a.owed_first_row = std::min(a.owed_first_row, e);
    a.owed_last_row = std::max(a.owed_last_row, e);
  }
  a.owed_top_line = a.top_line;
  if (a.number == 1 || a.number == 2) {
    platform::defer_drawing(a.window, [n = a.number] { paint_owed_rows(text_areas[n]); });
  } else {
    paint_owed_rows(a);
  }
}

void paint_owed_rows(text_area& a) {
  const bool clear = std::exchange(a.owed_clear, false);
  const int scroll = std::exchange(a.owed_scroll, 0);
  const int first = std::exchange(a.owed_first_row, -1);
  if (a.window == platform::no_window || a.capacity <= 0 || (!clear && scroll == 0 && first < 0)) return;
  platform::DeviceContext& dc = platform::window_dc(a.window);
  if (clear) clear_rect(dc, 0, 0, a.line_width_px, a.area_height_px);
  if (scroll > 0) {
    const bool sheet = a.number == 3 || a.number == 4;
    const platform::Rect rows{0, a.top_margin - (sheet ? 3 : 0), a.line_width_px, a.area_height_px};
    platform::scroll_window(a.window, 0, -scroll * a.row_height, rows, rows);
    // The uncovered strip is painted next.
    platform::validate(a.window,
                       platform::Rect{0, a.area_height_px - scroll * a.row_height, a.line_width_px, a.area_height_px});
  }
  if (first < 0) return;
  text_area* saved = current_area;
  platform::DeviceContext* saved_paint_dc = std::exchange(paint_dc, nullptr);
  current_area = &a;
  for (int row = first; row <= a.owed_last_row && row < a.visible_rows; ++row) {
    paint_text_row(a.top_margin + row * a.row_height, (a.owed_top_line + row) % a.capacity, 1);
  }
  current_area = saved;
  paint_dc = saved_paint_dc;
}

void clear_area_window(text_area& a) {
  if ((a.number == 3 || a.number == 4) && !paint_dc && a.window != platform::no_window) {
    // The sheet printed next is mostly what the window shows: its painting compares each row
    // with what stands there and pays the clear only where no row is. Until then the clear
    // is owed, paid by whatever else shows, reads or draws into the window first.
    a.clear_owed = true;
    platform::defer_drawing(a.window, [n = a.number] { pay_sheet_debts(text_areas[n]); });
    return;
  }
  if (platform::DeviceContext* dc = dc_of(a)) clear_rect(*dc, 0, 0, a.line_width_px, a.area_height_px);
}

void owe_sheet_row(text_area& a, int row) {
  const bool heading = &a == &heading_area;
  text_area& owner = heading ? text_areas[3] : a;
  if (owner.window == platform::no_window || a.capacity <= 0) return;
  // The cell cursor's row passes through several looks while a command runs; only the one
  // it has when the window is next looked at is painted. It is owed by its line, which the
  // view may move before the debt is paid.
  const int slot = heading ? row : ((a.top_line + row) % a.capacity + a.capacity) % a.capacity;
  if (std::find(owner.owed_rows.begin(), owner.owed_rows.end(), std::pair{heading, slot}) == owner.owed_rows.end())
    owner.owed_rows.emplace_back(heading, slot);
  platform::defer_drawing(owner.window, [n = owner.number] { pay_sheet_debts(text_areas[n]); });
}

namespace {

// The sheet's rows painted from the top line where they differ from what the window shows,
// the heading rows above them; a clear still owed is paid only where no row is. Every row
// owed is among them.
void paint_sheet_pass(text_area& a) {
  const bool owed = a.clear_owed && !paint_dc;
  a.owed_rows.clear();
  if (owed) {
    a.clear_owed = false;
    a.shown.begin_pass();
  }
  text_area* saved = current_area;
  current_area = &a;
  paint_header_rows(0, nullptr);
  repaint_area_rows(a.top_line, 0, 0, 1);
  current_area = saved;
  if (owed) {
    platform::DeviceContext& dc = platform::window_dc(a.window);
    a.shown.end_pass(dc, a.area_height_px, blank_look(a.line_width_px),
                     [&](int top, int bottom) { clear_rect(dc, 0, top, a.line_width_px, bottom - top); });
  }
}

}  // namespace

void pay_sheet_debts(text_area& a) {
  if (a.window == platform::no_window) return;
  if (std::exchange(a.sheet_owed, false)) {
    paint_sheet_pass(a);
    return;
  }
  if (std::exchange(a.clear_owed, false))
    clear_rect(platform::window_dc(a.window), 0, 0, a.line_width_px, a.area_height_px);
  const std::vector<std::pair<bool, int>> rows = std::exchange(a.owed_rows, {});
  text_area* saved = current_area;
  platform::DeviceContext* saved_paint_dc = std::exchange(paint_dc, nullptr);
  for (const auto& [heading, slot] : rows) {
    text_area& r = heading ? heading_area : a;
    if (r.capacity <= 0) continue;
    const int row = heading ? slot : ((slot - r.top_line) % r.capacity + r.capacity) % r.capacity;
    const int shown = heading ? r.line_count : lines_from_top(r);
    if (row < 0 || row >= shown || row >= r.visible_rows) continue;
    current_area = &r;
    paint_text_row(r.top_margin + row * r.row_height, slot, 1);
  }
  current_area = saved;
  paint_dc = saved_paint_dc;
}

void reset_line_colours(text_area& a) {
  std::fill(a.backgrounds.begin(), a.backgrounds.end(), sys_back_colour);
  std::fill(a.foregrounds.begin(), a.foregrounds.end(), sys_text_colour);
}

void text_area_paint(int n, platform::Window w) {
  text_area* a = area_record(n);
  if (!a) return;
  platform::Painting painting(w);
  const platform::Rect r = painting.rect();
  if (r.empty()) return;
  select_text_area(n);
  paint_dc = &painting.dc();
  const int first_row = std::max(0, (r.top - a->top_margin) / std::max(1, a->row_height) - 1);
  const int y1 = a->top_margin + first_row * a->row_height;
  if (r.bottom > y1 && lines_from_top(*a) > 0) repaint_area_rows(a->top_line, y1, r.bottom, 1);
  if (n == 3) paint_header_rows(std::max(0, r.top / std::max(1, heading_area.row_height)), &painting.dc());
  paint_dc = nullptr;
  if (n == active_area && ccl_flag_test(flag_range_pick)) show_range_frame(0);
}

void paint_header_rows(int first, platform::DeviceContext* dc) {
  if (current_area != &text_areas[3] || heading_area.line_count <= 0 || heading_area.capacity <= 0) return;
  text_area& h = heading_area;
  platform::DeviceContext* saved_dc = paint_dc;
  if (dc) paint_dc = dc;
  current_area = &h;
  for (int row = std::max(first, 0); row < h.line_count && row < h.visible_rows; ++row) {
    paint_text_row(h.top_margin + row * h.row_height, row, 1);
  }
  if (platform::DeviceContext* target = dc_of(h)) {
    const int y = h.line_count * h.row_height;
    clear_sheet_band(*target, memory_of(h), text_areas[3].line_width_px, y, h.visible_rows * h.row_height);
  }
  paint_dc = saved_dc;
  current_area = &text_areas[3];
}

void paint_cleared_sheet() {
  text_area& a = text_areas[level_area()];
  if (a.window == platform::no_window || a.capacity <= 0) return;
  if (paint_dc) {
    paint_sheet_pass(a);
    return;
  }
  // Owed like a row: a command that prints the sheet again and leaves its cursor where it
  // was paints nothing when the window is next shown.
  a.sheet_owed = true;
  platform::defer_drawing(a.window, [n = a.number] { pay_sheet_debts(text_areas[n]); });
}
