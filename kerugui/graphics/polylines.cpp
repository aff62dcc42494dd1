// Array primitives: polylines and polygons through absolute or relative points, dots,
// segments and the rectangle of the current viewport.

#include "graphics/gfx_state.h"

namespace {

void set_fill(int c) {
  // Colours 1..count repeat: counted from the remainder, which the least int has too.
  if (c != 0) c = (c % gfx_colour_count - 1 + gfx_colour_count) % gfx_colour_count + 1;
  if (c == gfx_cur->fill_colour) return;
  gfx_end_pending();
  gfx_cur->fill_colour = c;
  gfx_dl_state_item(gfx_item_fill_colour, c);
}

void emit_dots(platform::DeviceContext* dc) {
  gfx_state_record& s = gfx_state;
  const int m = s.pending_count;
  s.pending_count = 0;
  if (gfx_dl_ensure(2 * m) != 0) return;
  gfx_dl_put(gfx_item_dots | m);
  gfx_dl_put_points(s.pending.data(), m, s.centre_x, s.centre_y);
  gfx_dl_terminate();
  if (gfx_paint_now) gfx_paint_dots(dc, s.pending.data(), m);
  gfx_update_ui_state();
}

}  // namespace

void gfx_fill_colour(int n) { set_fill(n); }

void gfx_polyline_points(const double* x, const double* y, int n, int c) {
  set_fill(c);
  if (n >= 1) {
    gfx_move(x[0], y[0]);
    if (n < 2) {
      gfx_state.pending_count = 0;
    } else {
      for (int k = 1; k < n; ++k) gfx_draw(x[k], y[k]);
    }
  }
  gfx_end_pending();
  set_fill(0);
}

void gfx_fill_points(const double* dx, const double* dy, int n, int c) {
  set_fill(c);
  for (int k = 0; k < n; ++k) gfx_draw_rel(dx[k], dy[k]);
  gfx_end_pending();
  set_fill(0);
}

void gfx_dots(const double* x, const double* y, int n) {
  gfx_end_pending();
  gfx_state_record& s = gfx_state;
  const bool equal = gfx_cur->user_window.extra != 0;
  // The conversion and the clip taken once for all the points: a spot display has thousands.
  // The count is kept apart from the state, whose points it could alias as the compiler sees
  // them: a store of each would wait on the store of the count before it.
  const gfx_device_transform to_device = gfx_current_device_transform();
  const gfx_clip_rectangle clip = s.clip_rect;
  gfx_device_point* const pending = s.pending.data();
  int count = s.pending_count;
  for (int k = 0; k < n; ++k) {
    const gfx_device_point p = to_device(x[k], y[k]);
    if (!equal && !gfx_inside_clip(clip, p)) continue;
    pending[count++] = p;
    if (count == gfx_pending_capacity) {
      s.pending_count = count;
      emit_dots(gfx_paint_target);
      count = 0;
    }
  }
  s.pending_count = count;
  if (count > 0) emit_dots(gfx_paint_target);
}

void gfx_segments(const double* x, const double* y, int n) { gfx_dots(x, y, n); }

void gfx_fill_viewport() {
  if (gfx_dl_ensure(1) != 0) return;
  gfx_dl_put(gfx_item_fill_viewport);
  gfx_dl_terminate();
  if (gfx_paint_now) {
    gfx_end_pending();
    const graphics_window_record& w = *gfx_cur;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    gfx_viewport_to_device(w.viewport.x_min, w.viewport.y_min, x0, y0);
    gfx_viewport_to_device(w.viewport.x_max, w.viewport.y_max, x1, y1);
    x0 = static_cast<int32_t>(x0);
    y0 = static_cast<int32_t>(y0);
    x1 = static_cast<int32_t>(x1);
    y1 = static_cast<int32_t>(y1);
    double g = 0, h = 0, l = 0;
    gfx_zoom_offsets(g, h, l);
    const double f = gfx_state.zoom_scale;
    const auto dxo = static_cast<int32_t>(-h * w.width_px);
    const auto dyo = static_cast<int32_t>(-l * w.height_px);
    const auto sxs = static_cast<int32_t>(262144 / gfx_state.device_width * g * w.width_px);
    const auto sys = static_cast<int32_t>(262144 / gfx_state.device_height * g * w.height_px);
    const int X0 = static_cast<int>(x0 * sxs * f + dxo);
    const int X1 = static_cast<int>(x1 * sxs * f + dxo);
    const int Y0 = static_cast<int>(y0 * sys * f + dyo);
    const int Y1 = static_cast<int>(y1 * sys * f + dyo);
    const platform::Point rect[5] = {{X0, Y1}, {X1, Y1}, {X1, Y0}, {X0, Y0}, {X0, Y1}};
    gfx_paint_pixel_polygon(gfx_paint_target, rect, 5);
  }
  gfx_update_ui_state();
}
