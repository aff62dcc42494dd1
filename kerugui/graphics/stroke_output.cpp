// Output of stroke-font strokes (text and markers) on the device: word-glyph runs are
// painted as they are (the line was fitted first), symbol glyphs and frame rules go
// through the clipping flush without being recorded, circles become one ellipse where the
// cell is upright.

#include <algorithm>
#include <cmath>

#include "Platform/DeviceContext.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_state.h"

gfx_text_geometry gfx_text_geom;

namespace {

void load_pending(const std::vector<gfx_device_point>& pts, size_t from, size_t count) {
  for (size_t i = 0; i < count; ++i) gfx_state.pending[i] = pts[from + i];
  gfx_state.pending_count = static_cast<int>(count);
}

void output_run(platform::DeviceContext* dc, const gfx_stroke& s) {
  gfx_state.closed_outline = s.closed_mode;
  // Runs longer than the buffer go out in pieces that share their end points.
  size_t from = 0;
  while (from + 1 < s.points.size()) {
    const size_t count = std::min<size_t>(gfx_pending_capacity, s.points.size() - from);
    load_pending(s.points, from, count);
    if (s.clipped) {
      const int saved = gfx_state.record_off;
      gfx_state.record_off = 1;
      gfx_state.pending_count = 0;
      gfx_flush_pending(dc, static_cast<int>(count));
      gfx_state.record_off = saved;
    } else {
      gfx_paint_run(dc);
    }
    from += count - 1;
  }
  gfx_state.pending_count = 0;
  gfx_state.closed_outline = 0;
}

void output_circle(platform::DeviceContext* dc, const gfx_stroke& s) {
  const gfx_text_geometry& g = gfx_text_geom;
  const bool upright = g.across_x == 0 && g.along_y == 0;
  if (upright && plot_file_fd < 0 && dc && gfx_outcode(s.centre) == 0) {
    const double r = s.radius;
    const platform::Point a = gfx_device_to_pixel(
        {static_cast<int32_t>(s.centre.x - g.along_x * r), static_cast<int32_t>(s.centre.y - g.across_y * r)});
    const platform::Point b = gfx_device_to_pixel(
        {static_cast<int32_t>(s.centre.x + g.along_x * r), static_cast<int32_t>(s.centre.y + g.across_y * r)});
    platform::Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (gfx_cur->user_window.extra && box.width() != box.height()) {
      const int side = std::max(box.width(), box.height());
      box.right = box.left + side;
      box.bottom = box.top + side;
    }
    gfx_select_objects(*dc);
    if (gfx_selected_fill == 0) dc->select_brush(platform::hollow_brush);
    dc->ellipse({box.left, box.top, box.right + 1, box.bottom + 1});
    gfx_painter_returned();
    return;
  }
  gfx_stroke polygon = s;
  polygon.kind = gfx_stroke_kind::polyline;
  output_run(dc, polygon);
}

}  // namespace

void gfx_output_strokes(platform::DeviceContext* dc, const std::vector<gfx_stroke>& strokes) {
  for (const gfx_stroke& s : strokes) {
    switch (s.kind) {
      case gfx_stroke_kind::colour: {
        const int c = gfx_resolve_colour(s.colour);
        gfx_cur->colour = c;
        gfx_current_colour = c;
        if (plot_file_fd >= 0) gfx_plot_select_pen(c);
        break;
      }
      case gfx_stroke_kind::circle: output_circle(dc, s); break;
      case gfx_stroke_kind::polyline: output_run(dc, s); break;
      case gfx_stroke_kind::label:
        if (plot_file_fd >= 0) gfx_plot_label(s);
        break;
    }
  }
  if (!strokes.empty()) ccl_flag_set(flag_graphics_has_picture);
}

void gfx_paint_text_line(platform::DeviceContext* dc, const std::string& line) {
  std::vector<gfx_stroke> strokes;
  gfx_draw_text(gfx_text_geom, line, strokes, plot_file_fd >= 0 && plot_output.labels);
  gfx_output_strokes(dc, strokes);
}
