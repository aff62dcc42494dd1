// Rows of the spreadsheet and the list area: the print layer's marker characters become
// column rules and underlines, and the field kinds of the line's map become radio buttons,
// push buttons and frames, drawn around the row's text.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DeviceContext.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/shown_rows.h"
#include "textout/text_area_paint.h"

namespace {

constexpr int skip_bit = 0x8000;
// A code of the skip bit alone marks a blank spacer, never framed.
constexpr int spacer_code = 0x8000;
constexpr int radio_off = 4, radio_on = 6, plain_row = 10, button_first = 12, button_last = 14;

struct row_geometry {
  int y;          // top of the character cell
  int underline;  // u: the underline's y
  bool double_underline;
  int top, bottom;  // the band of pixel rows the row paints: nothing outside it
};

bool is_button(int kind) { return kind >= button_first && kind <= button_last; }

// The text columns [first, last] a repaint draws, with the fields that reach into them: those
// beyond lie outside the clip.
struct column_span {
  int first, last;
};
constexpr column_span every_column{0, std::numeric_limits<int>::max()};

// The rules and underlines as the painter's lines, last pixel left out; a one-pixel polyline
// goes straight into the canvas's pixels.
void draw_line(platform::DeviceContext& dc, platform::Colour colour, platform::Point from, platform::Point to) {
  const platform::Pen previous = dc.select_pen({platform::LineStyle::solid, 0, colour});
  dc.polyline({from, to});
  dc.select_pen(previous);
}

// The four one-pixel edges just inside r.
void add_frame(std::vector<platform::Rect>& edges, platform::Rect r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  edges.insert(
      edges.end(),
      {platform::Rect{r.left, r.top, r.right, r.top + 1}, platform::Rect{r.left, r.bottom - 1, r.right, r.bottom},
       platform::Rect{r.left, r.top, r.left + 1, r.bottom}, platform::Rect{r.right - 1, r.top, r.right, r.bottom}});
}

void draw_decorations(platform::DeviceContext& dc, text_area& a, int y, int slot, int pass, column_span drawn) {
  const unsigned char* map = a.field_map(slot);
  // The row's frames in one fill per colour: those of greyed fields and the others.
  std::vector<platform::Rect> frames, greyed_frames;
  // A form-like level (marked when it was opened) frames every field of its rows.
  const bool frame_every_field = sheet_levels[static_cast<std::size_t>(sheet_level)].flag_word != 0;
  for (int k = 0; k + field_descriptor_bytes <= map[0]; k += field_descriptor_bytes) {
    const unsigned char* d = map + 1 + k;
    const int code = d[0] << 8 | d[1];
    const int start = d[4], end = d[5];
    if (end < drawn.first || start > drawn.last) continue;
    const int kind = field_kind(code);
    const bool skipped = (code & skip_bit) != 0;
    const int x0 = (start - a.first_column) * a.char_width + a.left_margin - 2;
    const int w = (end - start) * a.char_width;
    if (kind == radio_off || kind == radio_on) {
      const int left = (start + 1 - a.first_column) * a.char_width + a.left_margin - 5;
      const int top = y + (a.char_height - 11) / 2;
      const platform::Pen pen =
          dc.select_pen({platform::LineStyle::solid, 0, skipped ? sheet_face_colour : sheet_text_colour});
      const platform::Brush brush = dc.select_brush(platform::Brush{true, 0});
      dc.ellipse(platform::rect_of_size(left, top, 11, 11));
      if (kind == radio_on) {
        dc.select_brush(platform::Brush{false, skipped ? sheet_face_colour : sheet_text_colour});
        dc.ellipse(platform::rect_of_size(left + 3, top + 3, 5, 5));
      }
      dc.select_brush(brush);
      dc.select_pen(pen);
    }
    if (pass == 0 && is_button(kind)) {
      dc.fill_rect(platform::Rect{x0, y - 2, x0 + w + 4, y + a.char_height + 2},
                   platform::Brush{false, sheet_face_colour});
      const platform::Pen previous = dc.select_pen({platform::LineStyle::solid, 1, sheet_highlight_colour});
      dc.polyline({{x0 + 1, y + a.char_height}, {x0 + 1, y - 1}, {x0 + w + 3, y - 1}});
      dc.select_pen({platform::LineStyle::solid, 1, sheet_shadow_colour});
      dc.polyline({{x0 + w + 2, y}, {x0 + w + 2, y + a.char_height}, {x0 + 1, y + a.char_height}});
      dc.select_pen(previous);
    }
    if (pass != 1) continue;
    std::vector<platform::Rect>& edges = skipped ? greyed_frames : frames;
    if ((kind == plain_row && start == 0) || is_button(kind)) {
      add_frame(edges, platform::rect_of_size(x0, y - 2, w + 4, a.char_height + 4));
    } else if (frame_every_field && code != spacer_code) {
      add_frame(edges, platform::rect_of_size(x0 + 1, y - 1, w + 2, a.char_height + 2));
    }
  }
  dc.fill_rects(frames, platform::Brush{false, sheet_text_colour});
  dc.fill_rects(greyed_frames, platform::Brush{false, sheet_face_colour});
}

}  // namespace

void frame_box(platform::DeviceContext& dc, platform::Rect r, platform::Colour colour) {
  std::vector<platform::Rect> edges;
  add_frame(edges, r);
  dc.fill_rects(edges, platform::Brush{false, colour});
}

namespace {

template <class T>
void append(std::string& look, const T& v) {
  look.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Whether the current cell's mark is drawn on the row of `slot` in record a.
bool holds_cell_mark(const text_area& a, int slot) {
  const bool in_record = (current_cell.in_heading != 0) == (&a == &heading_area);
  const int number = &a == &heading_area ? 3 : a.number;
  return number == active_area && active_area != 0 && in_record && current_cell.field_code != 0 &&
         current_cell.line == slot;
}

// Where a row's characters stand in its look: its text, and the current cell's characters
// when the row holds the cell's mark (npos when not).
struct look_places {
  std::size_t text = 0, text_size = 0;
  std::size_t cell = std::string::npos;
  int cell_column = 0, cell_width = 0;
};

// Everything the row's pixels depend on; its colours are the sheet's own.
std::string row_look(const platform::DeviceContext& dc, const text_area& a, const row_geometry& g, int width, int slot,
                     int mode, look_places& at) {
  std::string look;
  const platform::FontSpec& font = dc.font().spec();
  const bool frame_every_field = sheet_levels[static_cast<std::size_t>(sheet_level)].flag_word != 0;
  for (const int v : {g.y, g.bottom, width, a.row_height, a.char_width, a.char_height, a.baseline, a.left_margin,
                      a.first_column, static_cast<int>(g.double_underline), static_cast<int>(frame_every_field),
                      font.height, font.width, font.weight, static_cast<int>(font.italic)})
    append(look, v);
  look += font.face;
  look += '\0';
  const unsigned char* map = a.field_map(slot);
  look.append(reinterpret_cast<const char*>(map), static_cast<std::size_t>(map[0]) + 1);
  at.text = look.size();
  look += a.line(slot);
  at.text_size = look.size() - at.text;
  look += '\0';
  if (holds_cell_mark(a, slot)) {
    at.cell = cell_mark_look(a, mode, look);
    at.cell_column = current_cell.start_column;
    at.cell_width = std::max(current_cell.width, 0);
  }
  return look;
}

void draw_row(platform::DeviceContext& dc, text_area& a, const row_geometry& g, int width, int slot, int mode,
              column_span drawn) {
  // A row's rules, fills and frames go straight into the canvas's pixels; only its text and
  // round buttons take a painter.
  const int y = g.y;
  dc.fill_rect(platform::Rect{0, g.top, width, g.bottom}, platform::Brush{false, sheet_back_colour});
  std::string text = a.line(slot);
  if (!text.empty()) {
    int level = 0;
    int start = -1, end = -1;
    for (std::size_t c = 0; c < text.size(); ++c) {
      const int x = a.char_width / 2 + a.left_margin + (static_cast<int>(c) - a.first_column) * a.char_width;
      if (text[c] == '|') {
        // Down to the band's last pixel row: the rules of the rows below continue it. One
        // beyond the columns drawn lies outside the clip.
        const int column = static_cast<int>(c);
        if (column >= drawn.first && column <= drawn.last) draw_line(dc, sheet_face_colour, {x, g.top}, {x, g.bottom});
        if (start < 0) start = x;
        else end = x;
        text[c] = ' ';
      } else if (text[c] == '@') {
        if (level >= 0) ++level;
        text[c] = ' ';
      } else if (text[c] == '`') {
        level = -1;
        if (start < 0) start = x;
        else if (end < 0) end = x;
        text[c] = ' ';
      }
    }
    if (level != 0) {
      int x0 = 0, x1 = width;
      if (level < 0) {
        x0 = std::max(start, 0);
        if (end >= 0) x1 = end + 1;
      }
      const platform::Colour colour = level >= 2 ? sheet_text_colour : sheet_face_colour;
      if (g.double_underline) {
        draw_line(dc, colour, {x0, g.underline - 1}, {x1, g.underline - 1});
        draw_line(dc, colour, {x0, g.underline + 1}, {x1, g.underline + 1});
      } else {
        draw_line(dc, colour, {x0, g.underline}, {x1, g.underline});
      }
    }
    draw_decorations(dc, a, y, slot, 0, drawn);
    draw_decorations(dc, a, y, slot, 1, drawn);
    dc.set_background_mode(platform::BackgroundMode::transparent);
    // Skipped fields show their characters in the face colour, the others in the text colour.
    const unsigned char* map = a.field_map(slot);
    std::vector<bool> greyed(text.size(), false);
    for (int k = 0; k + field_descriptor_bytes <= map[0]; k += field_descriptor_bytes) {
      const unsigned char* d = map + 1 + k;
      if (!((d[0] << 8 | d[1]) & skip_bit)) continue;
      const int s = std::min<int>(d[4], static_cast<int>(text.size()));
      const int e = std::clamp<int>(d[5], s, static_cast<int>(text.size()));
      std::fill(greyed.begin() + s, greyed.begin() + e, true);
    }
    // Each character stands in its own column, where the field map, the decorations and the
    // cell cursor place it, whatever the font's own advance; each is drawn once, in one colour,
    // a run of one colour at a time. A character's colour is that of its first byte.
    const int x = a.left_margin - a.first_column * a.char_width;
    const auto continues = [&](std::size_t c) { return (static_cast<unsigned char>(text[c]) & 0xC0) == 0x80; };
    const std::size_t size = text.size();
    std::size_t from = std::min(static_cast<std::size_t>(std::max(drawn.first, 0)), size);
    std::size_t to = std::min(static_cast<std::size_t>(std::max(drawn.last, -1)) + 1, size);
    while (from > 0 && from < size && continues(from)) --from;
    while (to < size && continues(to)) ++to;
    for (std::size_t c = from; c < to;) {
      std::size_t next = c + 1;
      while (next < to && (continues(next) || greyed[next] == greyed[c])) ++next;
      dc.set_text_colour(greyed[c] ? sheet_face_colour : sheet_text_colour);
      dc.text_out_in_columns({x + static_cast<int>(c) * a.char_width, y + a.baseline},
                             std::string_view(text).substr(c, next - c), a.char_width);
      c = next;
    }
    dc.set_text_colour(sheet_text_colour);
    dc.set_background_mode(platform::BackgroundMode::opaque);
  }
  if (holds_cell_mark(a, slot)) paint_cell_mark(dc, a, mode);
}

// Where a row's new look differs from the one its band shows in characters alone, of its text
// or of the current cell's mark (a value changed under the cursor), none of them a rule or an
// underline mark: the columns of those characters. Else every column is painted anew.
std::optional<column_span> changed_text(std::string_view before, std::string_view after, const look_places& at) {
  if (before.size() != after.size()) return std::nullopt;
  const auto first = std::mismatch(before.begin(), before.end(), after.begin()).first;
  if (first == before.end()) return std::nullopt;
  std::size_t last = before.size() - 1;
  while (before[last] == after[last]) --last;
  std::optional<column_span> span;
  for (std::size_t k = static_cast<std::size_t>(first - before.begin()); k <= last; ++k) {
    if (before[k] == after[k]) continue;
    int column = 0;
    if (k >= at.text && k < at.text + at.text_size) {
      column = static_cast<int>(k - at.text);
    } else if (at.cell != std::string::npos && k >= at.cell && k < at.cell + static_cast<std::size_t>(at.cell_width)) {
      column = at.cell_column + static_cast<int>(k - at.cell);
    } else {
      return std::nullopt;
    }
    if (!span) span = column_span{column, column};
    span->first = std::min(span->first, column);
    span->last = std::max(span->last, column);
  }
  for (int c = std::max(span->first, 0); c <= span->last && static_cast<std::size_t>(c) < at.text_size; ++c)
    for (const char ch : {before[at.text + static_cast<std::size_t>(c)], after[at.text + static_cast<std::size_t>(c)]})
      if (ch == '|' || ch == '@' || ch == '`') return std::nullopt;
  return span;
}

}  // namespace

void paint_sheet_row(platform::DeviceContext& dc, text_area& a, int y, int slot, int mode, shown_rows* shown) {
  const int width =
      text_areas[3].line_width_px > 0 && &a == &heading_area ? text_areas[3].line_width_px : a.line_width_px;
  const int row = a.row_height > 0 ? (y - a.top_margin) / a.row_height : 0;
  row_geometry g{y, y - 4 + a.row_height, false, y - 3, y - 3 + a.row_height};
  if (&a == &heading_area) {
    if (row == a.visible_rows - 1) {
      g.underline -= 2;
      g.double_underline = true;
    }
    // The scrolling rows' first band starts a pixel above the heading's last band ends.
    if (text_areas[3].top_margin > 3) g.bottom = std::min(g.bottom, text_areas[3].top_margin - 3);
  }
  look_places at;
  const std::string look = shown ? row_look(dc, a, g, width, slot, mode, at) : std::string();
  if (shown && shown->shows(dc, g.top, g.bottom, look)) return;
  // A row whose values alone changed (a command that moves the beam changes the aperture of
  // every surface it reaches) is painted anew only over those characters, a column to each
  // side for what their glyphs reach past their own; the characters near them are drawn too,
  // for what theirs reach into it. The pixels are those of the whole row painted.
  const std::optional<column_span> changed =
      shown && !dc.clip() ? changed_text(shown->shown_look(dc, g.top, g.bottom), look, at) : std::nullopt;
  if (changed) {
    const auto x = [&](int column) { return a.left_margin + (column - a.first_column) * a.char_width; };
    dc.set_clip(platform::Rect{x(changed->first - 1), g.top, x(changed->last + 2), g.bottom});
    draw_row(dc, a, g, width, slot, mode, {changed->first - 3, changed->last + 3});
    dc.set_clip(std::nullopt);
  } else {
    draw_row(dc, a, g, width, slot, mode, every_column);
  }
  if (shown) shown->painted(dc, g.top, g.bottom, look);
}
