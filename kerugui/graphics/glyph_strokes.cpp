#include "graphics/glyph_strokes.h"

#include <cmath>
#include <numbers>

#include "graphics/stroke_font.h"

namespace {

constexpr int baseline_y = 68;      // word y of the baseline
constexpr int word_command_x = 46;  // a pen-down second entry here is a command
constexpr int symbol_command_x = 63;
constexpr int symbol_origin = 13;  // symbol origin: 4 * 13 = 52 units above the baseline
constexpr int marker_anchor = 22;
constexpr int rule_x = 22;  // frame rules of character 11 run through the cell here
constexpr int rule_top = 62;
constexpr int rule_bottom = -17;

gfx_device_point device_point(const gfx_text_geometry& g, double gx, double h) {
  return {static_cast<int32_t>(g.pos_x + g.along_x * gx - g.across_x * h),
          static_cast<int32_t>(g.pos_y + g.along_y * gx + g.across_y * h)};
}

// Collects one glyph's runs the way the pen moves: a pen-up entry ends the run so far; the
// second entry of a run may be a command (fill the run, or a circle around its first
// point) instead of a point.
class glyph_pen {
 public:
  glyph_pen(const gfx_text_geometry& g, bool clipped, std::vector<gfx_stroke>& out) : g_(g), out_(out) {
    run_.clipped = clipped;
  }
  ~glyph_pen() { end_run(); }

  void pen_up(double gx, double h) {
    end_run();
    run_.points.push_back(device_point(g_, gx, h));
    centre_gx_ = gx;
    centre_h_ = h;
    entries_ = 1;
  }
  // True when this pen-down entry is the second of its run (a command position).
  bool command_position() { return ++entries_ == 2; }
  void pen_down(double gx, double h) { run_.points.push_back(device_point(g_, gx, h)); }
  void fill() { run_.closed_mode = 2; }
  void outline_fill() { run_.closed_mode = 1; }

  void circle(double r) {
    gfx_stroke c;
    c.kind = gfx_stroke_kind::circle;
    c.clipped = run_.clipped;
    c.centre = device_point(g_, centre_gx_, centre_h_);
    c.radius = static_cast<int>(r);
    for (int k = 0; k <= 36; ++k) {
      const double a = (k % 36) * std::numbers::pi / 18;
      c.points.push_back(device_point(g_, centre_gx_ + r * std::cos(a), centre_h_ + r * std::sin(a)));
    }
    out_.push_back(std::move(c));
    run_.points.clear();
  }

 private:
  void end_run() {
    if (run_.points.size() >= 2) out_.push_back(run_);
    run_.points.clear();
    run_.closed_mode = 0;
  }

  const gfx_text_geometry& g_;
  std::vector<gfx_stroke>& out_;
  gfx_stroke run_;
  double centre_gx_ = 0;
  double centre_h_ = 0;
  int entries_ = 0;
};

void advance(gfx_text_geometry& g, double cells = 1) {
  g.pos_x += g.advance_x * cells;
  g.pos_y += g.advance_y * cells;
}

void add_rule(gfx_device_point from, gfx_device_point to, std::vector<gfx_stroke>& out) {
  gfx_stroke rule;
  rule.clipped = true;
  rule.points = {from, to};
  out.push_back(std::move(rule));
}

}  // namespace

void gfx_set_text_matrix(gfx_text_geometry& g, double w, double h, int angle, int char_spacing, int slant) {
  g.along_x = g.along_y = g.across_x = g.across_y = 0;
  if (angle == 0) {
    g.along_x = w;
    g.across_y = -h;
  } else if (angle == 90) {
    g.across_x = -w;
    g.along_y = h;
  } else if (angle == -90) {
    g.across_x = w;
    g.along_y = -h;
  } else {
    const double t = angle * std::numbers::pi / 180;
    g.along_x = w * std::cos(t);
    g.across_x = -w * std::sin(t);
    g.along_y = h * std::sin(t);
    g.across_y = -h * std::cos(t);
  }
  g.advance_x = 4.0 * char_spacing * g.along_x;
  g.advance_y = 4.0 * char_spacing * g.along_y;
  g.slanted = slant != 0;
  g.slant_tan = g.slanted ? std::tan(slant * std::numbers::pi / 180) : 0;
}

bool gfx_stroke_filled(const gfx_stroke& s) {
  return s.kind == gfx_stroke_kind::polyline && s.closed_mode != 0 && s.points.size() >= 4 &&
         s.points.front() == s.points.back();
}

void gfx_draw_word_glyph(const gfx_text_geometry& g, int code, std::vector<gfx_stroke>& out) {
  if (code < 0 || code >= glyph_count) return;
  glyph_pen pen(g, false, out);
  for (std::size_t i = glyph_start[code]; i < stroke_font.size() && stroke_font[i] != 0; ++i) {
    const int w = stroke_font[i];
    const int x = (w >> 8) & 0x7F;
    const int y = w & 0xFF;
    const double gx = g.slanted ? x + g.slant_tan * (baseline_y - y) : x;
    const double h = baseline_y - y;
    if ((w & 0x8000) == 0) {
      pen.pen_up(gx, h);
    } else if (pen.command_position() && x == word_command_x) {
      if (y == 0) {
        pen.fill();
      } else {
        pen.circle(y);
      }
    } else {
      pen.pen_down(gx, h);
    }
  }
}

void gfx_draw_symbol_glyph(const gfx_text_geometry& g, int n, std::vector<gfx_stroke>& out) {
  if (n < 0 || n >= symbol_group_count) return;
  glyph_pen pen(g, true, out);
  for (std::size_t j = symbol_group_start[n]; j + 1 < symbol_table.size() && symbol_table[j + 1] != 0; j += 2) {
    const int b1 = symbol_table[j];
    const int b2 = symbol_table[j + 1];
    const int ax = b1 & 0x3F;
    const int ay = b2 & 0x3F;
    const int x = (b1 & 0x40) ? -ax : ax;
    const int y = (b2 & 0x40) ? ay : -ay;
    const double gx = 4.0 * x;
    const double h = 4.0 * (symbol_origin + y);
    if ((b1 & 0x80) == 0) {
      pen.pen_up(gx, h);
    } else if (pen.command_position() && ax == symbol_command_x) {
      if (ay == 0) {
        pen.fill();
      } else if (b2 & 0x40) {
        pen.outline_fill();
      } else {
        pen.circle(4.0 * ay);
      }
    } else {
      pen.pen_down(gx, h);
    }
  }
}

void gfx_draw_text(gfx_text_geometry& g, std::string_view text, std::vector<gfx_stroke>& out, bool labels) {
  int rules = 0;
  gfx_text_geometry frame_start;
  double frame_end_x = 0;
  double frame_end_y = 0;
  // A plain character joins the label still open (nothing stroked since it began) or
  // starts one at its own cell.
  bool label_open = false;
  const auto character = [&](unsigned char code) {
    // Plot files stay ASCII: a code beyond it is stroked (as an empty cell).
    if (!labels || code >= 127) {
      label_open = false;
      gfx_draw_word_glyph(g, code, out);
    } else {
      if (!label_open) {
        label_open = true;
        gfx_stroke label;
        label.kind = gfx_stroke_kind::label;
        label.centre = {static_cast<int32_t>(g.pos_x), static_cast<int32_t>(g.pos_y)};
        out.push_back(std::move(label));
      }
      out.back().label += static_cast<char>(code);
    }
    advance(g);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool has_next = i + 1 < text.size();
    const auto d = has_next ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '@') {
      label_open = false;
      if (!has_next) break;
      ++i;
      if (d >= '0' && d <= '9') {
        gfx_draw_word_glyph(g, d - '0', out);
        advance(g);
      } else if (d >= 'a' && d <= 'z') {
        gfx_draw_word_glyph(g, d - 'a' + 1, out);
        advance(g);
      } else if (d >= 'A' && d <= 'Z') {
        gfx_draw_symbol_glyph(g, d - 'A', out);
      }
    } else if (c == 12) {
      if (!has_next) break;
      ++i;
      if ((d >= '0' && d <= '9') || d == '-') {
        if (labels) continue;
        gfx_stroke colour;
        colour.kind = gfx_stroke_kind::colour;
        colour.colour = d == '-' ? -1 : d - '0';
        out.push_back(std::move(colour));
      } else {
        character(d);
      }
    } else if (c == 11) {
      label_open = false;
      add_rule(device_point(g, rule_x, rule_top), device_point(g, rule_x, rule_bottom), out);
      if (rules++ == 0) frame_start = g;
      frame_end_x = g.pos_x;
      frame_end_y = g.pos_y;
      advance(g);
    } else {
      character(c);
    }
  }
  if (rules == 0) return;
  // The frame's bottom rule runs to the last rule, or to the end of a text with one rule.
  gfx_text_geometry end = g;
  if (rules >= 2) {
    end.pos_x = frame_end_x;
    end.pos_y = frame_end_y;
  }
  add_rule(device_point(frame_start, rule_x, rule_bottom), device_point(end, rule_x, rule_bottom), out);
  g.pos_x = frame_start.pos_x;
  g.pos_y = frame_start.pos_y;
}

void gfx_draw_marker_glyph(gfx_text_geometry& g, int kind, double px, double py, std::vector<gfx_stroke>& out) {
  g.pos_x = px - marker_anchor * g.along_x;
  g.pos_y = py - marker_anchor * g.across_y;
  gfx_draw_word_glyph(g, kind, out);
}

std::vector<gfx_symbol_anchor> gfx_symbol_anchors(int n) {
  std::vector<gfx_symbol_anchor> pen_ups;
  if (n < 0 || n >= symbol_group_count) return pen_ups;
  for (std::size_t j = symbol_group_start[n]; j + 1 < symbol_table.size() && symbol_table[j + 1] != 0; j += 2) {
    const int b1 = symbol_table[j];
    const int b2 = symbol_table[j + 1];
    if ((b1 & 0x80) != 0 || pen_ups.size() == 4) break;
    pen_ups.push_back(
        {(b1 & 0x40) ? -(b1 & 0x3F) : (b1 & 0x3F), (b2 & 0x40) ? (b2 & 0x3F) : -(b2 & 0x3F), (b2 & 0x80) != 0});
  }
  // The last pen-up point starts the first stroke.
  if (!pen_ups.empty()) pen_ups.pop_back();
  return pen_ups;
}
