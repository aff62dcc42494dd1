// Text in plot files as the plotter's own characters: a run of plain characters becomes
// one label, placed, sized and spaced by instructions written only when they change.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "graphics/gfx_state.h"

namespace {

constexpr char label_terminator = 3;  // ETX, the default label terminator
constexpr int label_line_length = 80;

// Glyph units to plotter units: trunc(|units|) times the plot scale, 15 fraction bits.
int64_t plot_units(double units, int32_t scale) {
  return (static_cast<int64_t>(std::trunc(std::fabs(units))) * scale) >> 15;
}

}  // namespace

void gfx_plot_text_state(const gfx_text_geometry& g, double w, int angle, int slant) {
  gfx_plot_output_record& p = plot_output;
  const bool across = angle == 90 || angle == -90;
  p.labels = slant == 0 && (angle == 0 || angle == 180 || angle == -180 || across);
  if (!p.labels) return;
  const int run = across ? 0 : angle == 0 ? 1 : -1;
  const int rise = across ? (angle == 90 ? -1 : 1) : 0;
  // A character is 24 glyph units wide and 48 high; turned, its width runs along y.
  const int32_t s = across ? gfx_state.base_scale.y : gfx_state.base_scale.x;
  const int32_t s_across = across ? gfx_state.base_scale.x : gfx_state.base_scale.y;
  const int64_t cw = plot_units(24 * (across ? g.along_y : g.along_x), s);
  const int64_t ch = plot_units(48 * (across ? w : g.across_y), s_across);
  const int64_t ca = plot_units(across ? g.advance_y : g.advance_x, s);
  const double width = 100.0 * static_cast<double>(cw) / gfx_state.plot_extent.x;
  const double height = 100.0 * static_cast<double>(ch) / gfx_state.plot_extent.y;
  // A cell too small to measure gets no extra space rather than a division by zero.
  double extra = cw > 0 ? static_cast<double>(ca) * 0.66667 / static_cast<double>(cw) - 1 : 0;
  if (std::fabs(extra) < 0.01) extra = 0;
  char text[64];
  if (run != p.direction_run || rise != p.direction_rise) {
    std::snprintf(text, sizeof text, "DI%d,%d", run, rise);
    gfx_hpgl_put(text, 3);
    p.direction_run = run;
    p.direction_rise = rise;
  }
  if (width != p.relative_width || height != p.relative_height) {
    std::snprintf(text, sizeof text, "SR%.2f,%.2f", width, height);
    gfx_hpgl_put(text, 3);
    p.relative_width = width;
    p.relative_height = height;
  }
  if (extra != p.extra_space) {
    std::snprintf(text, sizeof text, "ES%.2f", extra);
    gfx_hpgl_put(text, 3);
    p.extra_space = extra;
  }
}

void gfx_plot_label(const gfx_stroke& s) {
  if (s.label.empty()) return;
  const gfx_int_pair at = gfx_device_to_plot(s.centre);
  char move[48];
  std::snprintf(move, sizeof move, "PU%d,%d", at.x, at.y);
  gfx_hpgl_put(move, 3);
  const std::string label = "LB" + s.label + label_terminator + ";";
  if (plot_output.column + static_cast<int>(label.size()) > label_line_length) gfx_hpgl_line_break();
  gfx_hpgl_put(label.c_str(), 3);
}
