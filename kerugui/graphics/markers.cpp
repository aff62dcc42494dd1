// Marker symbols at user points: glyphs of the stroke font, recorded 200 to an item with
// one word for kind and size. Kind 0 draws single dots.

#include <algorithm>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/glyph_limits.h"
#include "graphics/gfx_state.h"

namespace {

constexpr int points_per_item = 200;

gfx_device_rect symbol_box;

}  // namespace

void gfx_marker_cell_for(const gfx_view_rect& viewport, int equal, int s) {
  const graphics_window_record& w = *gfx_cur;
  gfx_marker_frame f;
  f.vx0 = viewport.x_min;
  f.vx1 = viewport.x_max;
  f.vy0 = viewport.y_min;
  f.vy1 = viewport.y_max;
  f.equal_scales = equal != 0;
  f.width_px = w.width_px;
  f.height_px = w.height_px;
  f.aspect = w.aspect;
  const gfx_clip_rectangle& c = gfx_state.clip_rect;
  f.clip = {c.left, c.right, c.top, c.bottom};
  symbol_box = gfx_marker_cell(f, s, gfx_text_geom).symbol_box;
}

// Draws marker kind at the device point when it lies inside the symbol box.
void gfx_paint_marker(platform::DeviceContext* dc, int kind, gfx_device_point p) {
  const bool inside =
      p.x >= symbol_box.left && p.x <= symbol_box.right && p.y >= symbol_box.top && p.y <= symbol_box.bottom;
  if (!inside) {
    gfx_text_geom.pos_x = p.x;
    gfx_text_geom.pos_y = p.y;
    return;
  }
  std::vector<gfx_stroke> strokes;
  gfx_draw_marker_glyph(gfx_text_geom, kind, p.x, p.y, strokes);
  gfx_output_strokes(dc, strokes);
  ccl_flag_set(flag_graphics_has_picture);
}

// Size in tenths as stored in the item's low byte: 0 is read as 10. Held to the byte before it
// is made an int, so that a size beyond any int (or no number, read as 0) comes to the byte too.
int gfx_marker_tenths(double size) {
  const double tenths = 10 * size + 0.5;
  const int s = tenths >= 0 ? static_cast<int>(std::min(tenths, 255.0)) : 0;
  return s == 0 ? 10 : s;
}

void gfx_markers(const double* x, const double* y, int n, int kind, double size) {
  if (kind == 0) {
    gfx_dots(x, y, n);
    return;
  }
  gfx_end_pending();
  graphics_window_record& w = *gfx_cur;
  // Kinds beyond the font draw an empty cell; the item keeps the kind in one byte.
  kind = std::clamp(kind, 1, 255);
  const int s = gfx_marker_tenths(size);
  const int equal = w.user_window.extra;
  gfx_marker_cell_for(w.viewport, equal, s);
  int k = 0;
  while (k < n) {
    if (gfx_dl_ensure(408) != 0) return;
    const int header = w.list_end;
    gfx_dl_put(0);
    gfx_dl_put((kind << 8) + s);
    int count = 0;
    for (; k < n && count < points_per_item; ++k) {
      const gfx_device_point p = gfx_user_to_device(x[k], y[k]);
      if (!equal && gfx_outcode(p) != 0) continue;
      gfx_dl_put(p.x - gfx_state.centre_x);
      gfx_dl_put(p.y - gfx_state.centre_y);
      ++count;
      if (gfx_paint_now) gfx_paint_marker(gfx_paint_target, kind, p);
    }
    if (count == 0) {
      // An item that received no point is taken back.
      w.list_end = header;
    } else {
      w.list_start[header] = static_cast<int16_t>(gfx_item_markers | count);
    }
    gfx_dl_terminate();
  }
  gfx_update_ui_state();
}

void gfx_marker(int kind, double size) {
  const double x = gfx_cur->current_x;
  const double y = gfx_cur->current_y;
  gfx_markers(&x, &y, 1, kind, size);
}
