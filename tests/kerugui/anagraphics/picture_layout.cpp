#include "picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/gfx_state.h"
#include "graphics/glyph_strokes.h"
#include "graphics/list_items.h"

namespace {

std::vector<gfx_laid_out_line> recorded;

// A rule shorter than this (in device units) is a tick or a curve's piece, not a frame.
constexpr double shortest_rule = 400;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += static_cast<unsigned char>(c) < 32 ? '?' : c;
  return out + "\"";
}

device_box stroke_box(const gfx_laid_out_line& line) {
  gfx_text_geometry g = line.at;
  std::vector<gfx_stroke> strokes;
  gfx_draw_text(g, line.text, strokes, false);
  device_box b{1e30, -1e30, 1e30, -1e30};
  for (const gfx_stroke& s : strokes)
    for (const gfx_device_point& p : s.points) {
      b.x0 = std::min(b.x0, static_cast<double>(p.x));
      b.x1 = std::max(b.x1, static_cast<double>(p.x));
      b.y0 = std::min(b.y0, static_cast<double>(p.y));
      b.y1 = std::max(b.y1, static_cast<double>(p.y));
    }
  if (b.x0 > b.x1) b = {line.at.pos_x, line.at.pos_x, line.at.pos_y, line.at.pos_y};
  return b;
}

void add_rules(const std::vector<gfx_device_point>& points, std::vector<frame_rule>& rules) {
  for (std::size_t k = 1; k < points.size(); ++k) {
    const gfx_device_point a = points[k - 1], b = points[k];
    const bool straight = a.x == b.x || a.y == b.y;
    if (straight && std::hypot(b.x - a.x, b.y - a.y) >= shortest_rule)
      rules.push_back(
          {static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x), static_cast<double>(b.y)});
  }
}

std::string box_text(const device_box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f..%.0f x %.0f..%.0f]", b.x0, b.x1, b.y0, b.y1);
  return buf;
}

// Across a line of text, whichever way it runs.
double thickness(const device_box& b) { return std::min(b.x1 - b.x0, b.y1 - b.y0); }

// The box less a margin: strokes that only touch at their ends do not count.
device_box inner(const device_box& b, double margin) {
  return {b.x0 + margin, b.x1 - margin, b.y0 + margin, b.y1 - margin};
}

bool overlap(const device_box& a, const device_box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The rule passes through the text, or touches it at either end of its line: across a line
// of text the box is taken less a fifth of its thickness on each side (descenders and
// underlines may reach a rule beside it), along the line whole.
bool crosses(const frame_rule& r, const device_box& b, bool upright) {
  const double x0 = std::min(r.x0, r.x1), x1 = std::max(r.x0, r.x1);
  const double y0 = std::min(r.y0, r.y1), y1 = std::max(r.y0, r.y1);
  const double margin = 0.2 * thickness(b);
  const device_box core = upright ? device_box{b.x0, b.x1, b.y0 + margin, b.y1 - margin}
                                  : device_box{b.x0 + margin, b.x1 - margin, b.y0, b.y1};
  return x0 <= core.x1 && core.x0 <= x1 && y0 <= core.y1 && core.y0 <= y1;
}

// A character's width over its height as drawn, against the font's: the glyph axes in
// pixels.
double stretch_of(const gfx_laid_out_line& line) {
  const gfx_text_geometry& g = line.at;
  return std::hypot(g.along_x * line.pixels_x, g.along_y * line.pixels_y) /
         std::hypot(g.across_x * line.pixels_x, g.across_y * line.pixels_y);
}

// A capital of the stroke font is 42 glyph units high: in pixels, as drawn.
double capital_pixels(const gfx_laid_out_line& line) {
  const gfx_text_geometry& g = line.at;
  return 42 * std::hypot(g.across_x * line.pixels_x, g.across_y * line.pixels_y);
}

// A drawing symbol that sits on its line (texture and datum marks, dimension arrows, the
// element's axis mark) is drawn across a rule on purpose.
bool symbol_on_its_line(const std::string& text) {
  return text.size() >= 2 && text[0] == '@' && std::string("ACDEGHIJLMNO").find(text[1]) != std::string::npos;
}

}  // namespace

text_line_recorder::text_line_recorder() {
  recorded.clear();
  // A line recorded where earlier items stood replaces them: those were undone or cleared.
  // A line wholly outside the window recorded nothing and stays.
  gfx_text_line_laid_out = [](const gfx_laid_out_line& line) {
    std::erase_if(recorded, [&](const gfx_laid_out_line& r) {
      return r.list_index > line.list_index || (r.list_index == line.list_index && !r.visible.empty());
    });
    recorded.push_back(line);
  };
}

text_line_recorder::~text_line_recorder() { gfx_text_line_laid_out = nullptr; }

const std::vector<gfx_laid_out_line>& text_line_recorder::lines() const { return recorded; }

picture_layout measure_picture(const std::vector<gfx_laid_out_line>& lines) {
  picture_layout p;
  p.window = {0, gfx_state.device_width - 1, 0, gfx_state.device_height - 1};
  for (const gfx_laid_out_line& line : lines) {
    if (line.list_index > gfx_cur->list_end || (line.list_index == gfx_cur->list_end && !line.visible.empty()))
      continue;  // undone since
    p.texts.push_back({line.text, line.visible, stroke_box(line), line.height, line.colour, stretch_of(line),
                       std::fabs(line.at.along_x) >= std::fabs(line.at.along_y), capital_pixels(line)});
  }
  const double cx = gfx_state.centre_x, cy = gfx_state.centre_y;
  int colour = 1;
  gfx_view_rect viewport{0, 1, 0, 1, 0};
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code == gfx_item_colour) colour = item.value;
    if (item.code == gfx_item_viewport && item.payload.size() >= 4)
      viewport = {item.payload[0] / 10000.0, item.payload[2] / 10000.0, item.payload[1] / 10000.0,
                  item.payload[3] / 10000.0, item.value};
    if (item.code == gfx_item_fill_viewport) {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      gfx_viewport_to_device(viewport.x_min, viewport.y_min, x0, y0);
      gfx_viewport_to_device(viewport.x_max, viewport.y_max, x1, y1);
      const auto pt = [](double x, double y) {
        return gfx_device_point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      };
      add_rules({pt(x0, y1), pt(x1, y1), pt(x1, y0), pt(x0, y0), pt(x0, y1)}, p.rules);
    }
    if (item.code == gfx_item_polyline) {
      std::vector<gfx_device_point> points;
      for (std::size_t k = 0; k + 1 < item.payload.size(); k += 2)
        points.push_back({static_cast<int32_t>(item.payload[k] + cx), static_cast<int32_t>(item.payload[k + 1] + cy)});
      add_rules(points, p.rules);
    }
    if (item.code == gfx_item_markers && !item.payload.empty())
      p.marker_colours[(item.payload[0] >> 8) & 0xFF].insert(colour);
  }
  return p;
}

std::vector<std::string> layout_faults(const picture_layout& picture) {
  std::vector<std::string> faults;
  const std::vector<measured_text>& texts = picture.texts;
  for (const measured_text& t : texts) {
    const std::string name = quoted(t.text);
    if (t.visible != t.text) faults.push_back(name + " is cut to " + quoted(t.visible));
    const device_box& b = t.box;
    const device_box& w = picture.window;
    if (b.x0 < w.x0 || b.x1 > w.x1 || b.y0 < w.y0 || b.y1 > w.y1)
      faults.push_back(name + " reaches outside the window " + box_text(b));
    if (t.size < 5) faults.push_back(name + " is drawn at size 0." + std::to_string(t.size));
    // Characters half as wide again as the font's, or two thirds as wide, read as another
    // font or not at all. (A window shaped unlike the page, 800 x 625, stretches the texts
    // of a viewport that does not follow the window's shape by a quarter.)
    if (t.stretch > 1.5 || t.stretch < 1 / 1.5) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " is drawn %.2f times as wide as the stroke font's characters ", t.stretch);
      faults.push_back(name + buf + box_text(b));
    }
    for (const frame_rule& r : symbol_on_its_line(t.text) ? std::vector<frame_rule>{} : picture.rules)
      if (crosses(r, b, t.along_x)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " is crossed by the rule (%.0f,%.0f)-(%.0f,%.0f) ", r.x0, r.y0, r.x1, r.y1);
        faults.push_back(name + buf + box_text(b));
        break;
      }
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const double mi = 0.1 * thickness(texts[i].box), mj = 0.1 * thickness(texts[j].box);
      if (overlap(inner(texts[i].box, mi), inner(texts[j].box, mj)))
        faults.push_back(quoted(texts[i].text) + " and " + quoted(texts[j].text) + " overprint " +
                         box_text(texts[i].box) + " " + box_text(texts[j].box));
    }
  // A key that colours its marker symbols names the colour each symbol's curve is drawn in.
  for (const measured_text& t : texts) {
    if (t.text.find('\f') == std::string::npos) continue;
    int colour = t.colour;
    for (std::size_t k = 0; k + 1 < t.text.size(); ++k) {
      const char c = t.text[k], d = t.text[k + 1];
      int kind = 0;
      if (c == '\f' && d >= '1' && d <= '9') colour = d - '0';
      if (c == '@' && d >= '1' && d <= '9') kind = d - '0';
      if (c == '@' && d >= 'a' && d <= 'z') kind = d - 'a' + 1;
      if (c == '\f' || c == '@') ++k;
      const auto drawn = picture.marker_colours.find(kind);
      if (kind != 0 && drawn != picture.marker_colours.end() && !drawn->second.count(colour))
        faults.push_back(quoted(t.text) + " keys marker " + std::to_string(kind) + " in colour " +
                         std::to_string(colour) + ", not the colour its curve is drawn in");
    }
  }
  for (const auto& [kind, colours] : picture.marker_colours)
    if (colours.size() > 1)
      faults.push_back("marker " + std::to_string(kind) + " is drawn in " + std::to_string(colours.size()) +
                       " colours");
  return faults;
}
