#include "graphics/glyph_limits.h"

#include <cmath>

namespace {

constexpr char colour_escape = 12;
constexpr int far_edge = 7;  // glyph units from a character's origin to its visible end

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Only the directions the text advances along are tested.
bool inside(const gfx_text_geometry& g, const gfx_device_rect& clip, const gfx_device_rect& box) {
  if (g.advance_x != 0 && !(within(g.pos_x, clip.left, clip.right) && within(g.pos_x, box.left, box.right))) {
    return false;
  }
  if (g.advance_y != 0 && !(within(g.pos_y, clip.top, clip.bottom) && within(g.pos_y, box.top, box.bottom))) {
    return false;
  }
  return true;
}

bool is_colour_escape(const std::string& t, std::size_t i) {
  return t[i] == colour_escape && i + 1 < t.size() && (t[i + 1] == '-' || (t[i + 1] >= '0' && t[i + 1] <= '9'));
}

// Bytes of the character at i: a colour escape and an "@" pair are two.
std::size_t char_length(const std::string& t, std::size_t i) {
  if (is_colour_escape(t, i)) return 2;
  if (t[i] == '@' && i + 1 < t.size()) return 2;
  return 1;
}

void move(gfx_text_geometry& g, double cells) {
  g.pos_x += g.advance_x * cells;
  g.pos_y += g.advance_y * cells;
}

}  // namespace

gfx_marker_cell_result gfx_marker_cell(const gfx_marker_frame& f, int s, gfx_text_geometry& g) {
  const double scale = 0.8 * s;
  const double gx = (f.vx1 - f.vx0) * scale;
  const double gy = (f.vy1 - f.vy0) * scale;
  double xs = gx;
  double ys = -gy;
  if (f.equal_scales) {
    const double smaller = f.vx1 - f.vx0 < f.vy1 - f.vy0 ? gx : gy;
    xs = smaller;
    ys = -smaller;
  } else {
    // Pixels covered by the viewport across and down: the cell keeps its pixel shape.
    const double y_px = f.height_px * (f.vy1 - f.vy0);
    const double x_px = f.width_px * f.aspect * (f.vx1 - f.vx0);
    if (y_px > x_px) {
      ys = -gy * x_px / y_px;
    } else if (y_px < x_px) {
      xs = gx * y_px / x_px;
    }
  }
  g.along_x = xs;
  g.along_y = 0;
  g.across_x = 0;
  g.across_y = ys;
  g.slanted = false;
  g.slant_tan = 0;

  gfx_marker_cell_result r;
  r.margin_across = 22 * xs;
  r.margin_down = 22 * std::abs(ys);
  r.symbol_box = {f.clip.left + 22 * xs, f.clip.right - 22 * xs, f.clip.top + 11 * std::abs(ys),
                  f.clip.bottom - 11 * std::abs(ys)};
  return r;
}

std::optional<std::size_t> gfx_text_trim(std::string& text, gfx_text_geometry& g, const gfx_device_rect& clip,
                                         const gfx_device_rect& box) {
  if (text.size() >= 2 && text[0] == '@' && text[1] >= 'A' && text[1] <= 'Z') return 0;

  // A line that runs beside the visible area, not into it, has nothing to show.
  if (g.advance_y == 0 && !(within(g.pos_y, clip.top, clip.bottom) && within(g.pos_y, box.top, box.bottom))) {
    return std::nullopt;
  }
  if (g.advance_x == 0 && !(within(g.pos_x, clip.left, clip.right) && within(g.pos_x, box.left, box.right))) {
    return std::nullopt;
  }

  // Leading characters outside are skipped, one advance each.
  std::size_t first = 0;
  std::size_t next = 0;
  for (;;) {
    if (next >= text.size()) return std::nullopt;
    first = next;
    next += char_length(text, first);
    if (inside(g, clip, box)) break;
    move(g, 1);
  }

  // The far edge of the last character; colour escapes take no room.
  const double start_x = g.pos_x;
  const double start_y = g.pos_y;
  for (std::size_t i = next; i < text.size();) {
    if (is_colour_escape(text, i)) {
      i += 2;
      continue;
    }
    i += char_length(text, i);
    move(g, 1);
  }
  g.pos_x += far_edge * g.along_x;
  g.pos_y += far_edge * g.along_y;

  // Characters are cut from the end until the far edge lies inside.
  std::size_t end = text.size();
  while (end > first) {
    --end;
    if (end > first && is_colour_escape(text, end - 1)) {
      text.resize(--end);
      continue;
    }
    if (end > first && text[end - 1] == '@') --end;
    if (inside(g, clip, box)) {
      g.pos_x = start_x;
      g.pos_y = start_y;
      return first;
    }
    text.resize(end);
    move(g, -1);
  }
  return std::nullopt;
}
