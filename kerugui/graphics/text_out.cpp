// Graphics text: a text is laid out line by line at the current point with the current
// text settings, recorded (settings item, then one text item per visible line) and drawn
// with the stroke font. Lines of any length are laid out.

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/glyph_limits.h"
#include "graphics/gfx_state.h"
#include "lens/lens.h"

gfx_device_rect gfx_text_limits;
void (*gfx_text_line_laid_out)(const gfx_laid_out_line& line) = nullptr;

namespace {

constexpr char frame_rule = 11;
constexpr char colour_escape = 12;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The line as it is drawn, and its width in glyph units.
struct measured_line {
  std::string text;
  double width = 0;
};

measured_line measure(const std::string& raw) {
  measured_line m;
  const double step = 4.0 * gfx_state.char_spacing;
  int counted = 0;
  const auto count = [&] { m.width += counted++ == 0 ? 40 : step; };
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    const bool has_next = i + 1 < raw.size();
    if (c == '@') {
      // An "@" or a colour escape at the end has nothing to act on and is dropped.
      if (!has_next) break;
      m.text += c;
      m.text += raw[++i];
      if (!is_capital(raw[i])) count();
    } else if (c == colour_escape) {
      if (!has_next) break;
      m.text += c;
      m.text += raw[++i];
      if (!(raw[i] == '-' || (raw[i] >= '0' && raw[i] <= '9'))) count();
    } else if (c == frame_rule) {
      m.text += c;
      count();
    } else if (static_cast<unsigned char>(c) >= 32) {
      m.text += c;
      count();
    }
  }
  return m;
}

void put_text_words(const std::string& text) {
  const int n = static_cast<int>(text.size()) / 2 + 1;
  for (int k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(2 * k);
    const auto lo = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    const auto hi = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    gfx_dl_put(static_cast<int>(lo | (hi << 8)));
  }
}

bool has_colour_escape(const std::string& line) {
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == colour_escape && (line[i + 1] == '-' || (line[i + 1] >= '0' && line[i + 1] <= '9'))) return true;
  return false;
}

int text_words(const std::string& text) { return static_cast<int>(text.size()) / 2 + 1; }

void record_text(int code, gfx_device_point at, const std::string& text, const int* offsets) {
  if (gfx_replaying) return;
  const int n = text_words(text);
  const int payload = 2 + (offsets ? 2 : 0) + n;
  // The header's 11 bits count the text words; longer lines are drawn but not kept.
  if (n > 0x7FF || gfx_dl_ensure(payload + 1) != 0) return;
  gfx_dl_put(code | n);
  gfx_dl_put(at.x - gfx_state.centre_x);
  gfx_dl_put(at.y - gfx_state.centre_y);
  if (offsets) {
    gfx_dl_put(offsets[0]);
    gfx_dl_put(offsets[1]);
  }
  put_text_words(text);
  gfx_dl_terminate();
}

void record_settings() {
  if (gfx_replaying) return;
  const gfx_state_record& s = gfx_state;
  const int words = s.text_is_default ? 0 : 4;
  if (gfx_dl_ensure(words + 1) != 0) return;
  gfx_dl_put(gfx_item_text_settings | (s.text_is_default ? 1 : 0));
  if (!s.text_is_default) {
    gfx_dl_put(s.text_angle);
    gfx_dl_put(s.char_spacing);
    gfx_dl_put(s.line_spacing);
    gfx_dl_put((s.text_slant << 8) + (s.text_height & 0xFF));
  }
  gfx_dl_terminate();
}

gfx_device_point to_point(double x, double y) { return {static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

}  // namespace

bool gfx_text_follows_window_shape(const gfx_view_rect& viewport, int equal) {
  return equal != 0 || (pref_bool(pref_graphics_isomorphic_labels) && viewport.extra != 0);
}

gfx_glyph_cell gfx_text_cell(const gfx_view_rect& viewport, int equal, double height) {
  const graphics_window_record& w = *gfx_cur;
  const double vw = viewport.x_max - viewport.x_min;
  const double vh = viewport.y_max - viewport.y_min;
  gfx_glyph_cell cell{vw * height * 0.8, vh * height * 0.8};
  if (equal) {
    cell.across = cell.along = std::min(cell.along, cell.across);
  } else if (gfx_text_follows_window_shape(viewport, equal)) {
    // The output's own shape: a plot file's extent, else the window's pixels.
    const bool plot = plot_file_fd >= 0;
    const double width = plot ? gfx_state.plot_extent.x / 8.0 : w.width_px;
    const double height_px = plot ? gfx_state.plot_extent.y / 8.0 : w.height_px;
    const double A = width * w.aspect * vw;
    const double B = height_px * vh;
    if (B < A && A > 0) cell.along *= B / A;
    if (A < B && B > 0) cell.across *= A / B;
  }
  return cell;
}

void gfx_set_text_geometry_from_settings(const gfx_view_rect& viewport, int equal) {
  const gfx_glyph_cell cell = gfx_text_cell(viewport, equal, gfx_state.text_height);
  gfx_set_text_matrix(gfx_text_geom, cell.along, cell.across, gfx_state.text_angle, gfx_state.char_spacing,
                      gfx_state.text_slant);
  if (plot_file_fd >= 0) gfx_plot_text_state(gfx_text_geom, cell.along, gfx_state.text_angle, gfx_state.text_slant);
  const gfx_device_rect& v = gfx_state.view_limits;
  gfx_text_limits = {v.left, v.right + 13 * gfx_text_geom.across_x, v.top, v.bottom - 13 * gfx_text_geom.across_y};
}

// Cuts the line to its visible characters from gfx_text_geom's position; the position
// moves to the first visible one. Nothing when none is visible.
std::optional<std::string> gfx_fit_line(const std::string& line) {
  std::string text = line;
  const gfx_clip_rectangle& c = gfx_state.clip_rect;
  const std::optional<size_t> first =
      gfx_text_trim(text, gfx_text_geom, {c.left, c.right, c.top, c.bottom}, gfx_text_limits);
  if (!first) return std::nullopt;
  return text.substr(
      *first, text.find('\0', *first) == std::string::npos ? std::string::npos : text.find('\0', *first) - *first);
}

void gfx_text_out(const std::string& text) {
  gfx_end_pending();
  if (text.empty()) return;
  graphics_window_record& w = *gfx_cur;
  const int equal = w.user_window.extra;
  gfx_set_text_geometry_from_settings(w.viewport, equal);
  record_settings();
  const bool shaped = gfx_text_follows_window_shape(w.viewport, equal);
  const gfx_device_point origin = gfx_user_to_device(w.current_x, w.current_y);
  double x0 = origin.x;
  double y0 = origin.y;
  gfx_text_geometry& g = gfx_text_geom;
  const gfx_state_record& s = gfx_state;
  std::vector<gfx_symbol_anchor> anchors;
  bool anchored = false;
  size_t next_anchor = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const measured_line m = measure(text.substr(start, end - start));
    start = end + 1;
    double width = m.width;
    double u = 0;
    double v = 0;
    bool anchor_left = false;
    if (!anchored && m.text.size() >= 2 && m.text[0] == '@' && is_capital(m.text[1])) {
      anchors = gfx_symbol_anchors(m.text[1] - 'A');
      anchored = true;
      anchor_left = !anchors.empty();
    } else if (anchored) {
      if (next_anchor < anchors.size()) {
        const gfx_symbol_anchor& a = anchors[next_anchor++];
        u = 3.5 * a.x;
        v = 4.0 * (13 + a.y);
        if (a.right_aligned) u -= width;
        anchor_left = next_anchor < anchors.size();
      }
    } else {
      if (!m.text.empty() && m.text.front() == frame_rule) width -= 20;
      if (m.text.size() > 1 && m.text.back() == frame_rule) width -= 20;
      const int ax = s.font_family;
      const int ay = s.font_style;
      const int gap = s.font_weight;
      u = 4.0 * (1 - ax) * gap - 0.5 * ax * width;
      v = -22.0 * ay + 4.0 * gap * (1 - ay);
      if (!m.text.empty() && m.text.front() == frame_rule) u -= 20;
    }
    g.pos_x = x0 + g.along_x * u - g.across_x * v;
    g.pos_y = y0 + g.along_y * u + g.across_y * v;
    if (g.pos_x < s.device_min_x || g.pos_x > s.device_max_x || g.pos_y < s.device_min_y || g.pos_y > s.device_max_y) {
      g.pos_x = std::clamp(g.pos_x, static_cast<double>(s.device_min_x), static_cast<double>(s.device_max_x));
      g.pos_y = std::clamp(g.pos_y, static_cast<double>(s.device_min_y), static_cast<double>(s.device_max_y));
      u = v = 0;
    }
    if (!m.text.empty()) {
      const int colour_before = w.colour;
      const int cycle_before = gfx_state.cycle_position;
      const gfx_text_geometry line_start = g;
      const int list_index = w.list_end;
      std::optional<std::string> visible;
      if (!shaped) {
        visible = gfx_fit_line(m.text);
        if (visible) record_text(gfx_item_text, to_point(g.pos_x, g.pos_y), *visible, nullptr);
      } else {
        if (u != 0 || v != 0) {
          const int offsets[2] = {static_cast<int>(u), static_cast<int>(v)};
          record_text(gfx_item_rotated_text, to_point(x0, y0), m.text, offsets);
        } else {
          record_text(gfx_item_text, to_point(g.pos_x, g.pos_y), m.text, nullptr);
        }
        visible = gfx_fit_line(m.text);
      }
      if (gfx_text_line_laid_out)
        gfx_text_line_laid_out({m.text, visible.value_or(""), line_start, colour_before, list_index, s.text_height,
                                s.pixel_scale.x * s.zoom_scale, s.pixel_scale.y * s.zoom_scale});
      if (visible && gfx_paint_now) gfx_paint_text_line(gfx_paint_target, *visible);
      if (has_colour_escape(m.text)) {
        // Colour escapes last for their line, and leave the colour cycle where it was (a key's
        // colours are those the curves after it take); the replay finds the colour again in
        // the item recorded after it, painted or not.
        w.colour = colour_before;
        gfx_current_colour = colour_before;
        gfx_state.cycle_position = cycle_before;
        gfx_dl_state_item(gfx_item_colour, colour_before);
      }
    }
    if (!anchor_left) {
      x0 += 4.0 * s.line_spacing * g.across_x;
      y0 -= 4.0 * s.line_spacing * g.across_y;
    }
    if (end == text.size()) break;
  }
  // The current point follows the text; the next draw starts there.
  w.current_x = (g.pos_x - w.offset_x) / w.scale_x;
  w.current_y = (g.pos_y - w.offset_y) / w.scale_y;
  gfx_state.pending[0] = to_point(g.pos_x, g.pos_y);
  gfx_state.pending_count = 1;
  ccl_flag_set(flag_graphics_has_picture);
  if (!s.text_is_default) gfx_load_text_defaults();
  gfx_update_ui_state();
}

int gfx_fitted_text_height(const std::string& text, double fraction) {
  double widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, measure(text.substr(start, end - start)).width);
    start = end + 1;
  }
  const graphics_window_record& w = *gfx_cur;
  const double room = fraction * (w.viewport.x_max - w.viewport.x_min) * gfx_state.device_width;
  // The glyph step along the line at one tenth of the height, as the text will be drawn.
  const double step = gfx_text_cell(w.viewport, w.user_window.extra, 1).along;
  if (!(widest > 0 && step > 0)) return gfx_state.text_height;
  // Whole tenths, rounded down: a text fitted to its cell never grows past it.
  const double tenths = std::floor(room / (step * widest));
  return static_cast<int>(std::clamp(tenths, 1.0, static_cast<double>(gfx_state.text_height)));
}

void gfx_fit_text_size(const std::string& text, double fraction) {
  const int tenths = gfx_fitted_text_height(text, fraction);
  if (tenths < gfx_state.text_height) gfx_text_size(tenths / 10.0, 0, 0);
}

void gfx_store_plot_text(const std::string& text) {
  const int n = text_words(text);
  if (gfx_replaying || n > 0x7FF || gfx_dl_ensure(n + 1) != 0) return;
  gfx_dl_put(gfx_item_plot_text | n);
  put_text_words(text);
  gfx_dl_terminate();
  gfx_update_ui_state();
}
