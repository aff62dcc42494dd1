// The pending polyline and its flush: a run of device points becomes a display-list item
// and, while painting is on, is clipped to the viewport and painted. Equal-scale windows
// record the whole run (their visible part depends on the window's shape at repaint);
// others record only the visible runs, already clipped.

#include "graphics/gfx_state.h"

namespace {

// Moves the coordinate u of s onto the edge e along the segment to q, in 32-bit fixed
// point with 15 fraction bits and truncating divisions.
int32_t interpolate(int32_t e, int32_t su, int32_t sv, int32_t qu, int32_t qv) {
  const auto t = static_cast<int32_t>((static_cast<int64_t>(e - su) * 32768) / (qu - su));
  return sv + static_cast<int32_t>((static_cast<int64_t>(t) * (qv - sv)) / 32768);
}

void move_onto_x(gfx_device_point& p, int32_t xb, gfx_device_point from) {
  p.y = interpolate(xb, from.x, from.y, p.x, p.y);
  p.x = xb;
}

void move_onto_y(gfx_device_point& p, int32_t yb, gfx_device_point from) {
  p.x = interpolate(yb, from.y, from.x, p.y, p.x);
  p.y = yb;
}

void pending_append() {
  gfx_state_record& s = gfx_state;
  if (s.pending_count > 0 && s.walk_point == s.last_appended) return;
  s.pending[static_cast<size_t>(s.pending_count++)] = s.walk_point;
  s.last_appended = s.walk_point;
}

// The walk point is inside, p outside with outcode code: p moves onto the border.
void gfx_clip_exit(gfx_device_point& p, int code) {
  const gfx_clip_rectangle& c = gfx_state.clip_rect;
  const gfx_device_point from = gfx_state.walk_point;
  if (code == 1 || code == 2) {
    move_onto_x(p, code == 1 ? c.x_min : c.x_max, from);
    return;
  }
  move_onto_y(p, code < 8 ? c.y_min : c.y_max, from);
  if ((code & 3) == 0 || (p.x >= c.x_min && p.x <= c.x_max)) return;
  move_onto_x(p, p.x < c.x_min ? c.x_min : c.x_max, from);
}

// The walk point is outside: it moves onto the border towards p, unless the segment
// misses the rectangle (walk_outcode then stays non-zero).
void gfx_clip_entry(gfx_device_point p, int code) {
  gfx_state_record& s = gfx_state;
  const gfx_clip_rectangle& c = s.clip_rect;
  if (s.walk_outcode == 0 || (s.walk_outcode & code) != 0) return;
  bool y_edge = (s.walk_outcode & 12) != 0;
  for (int guard = 0; guard < 4; ++guard) {
    if (y_edge) {
      move_onto_y(s.walk_point, s.walk_outcode < 8 ? c.y_min : c.y_max, p);
      s.walk_outcode = s.walk_point.x < c.x_min ? 1 : s.walk_point.x > c.x_max ? 2 : 0;
    } else {
      move_onto_x(s.walk_point, (s.walk_outcode & 1) ? c.x_min : c.x_max, p);
      s.walk_outcode = s.walk_point.y < c.y_min ? 4 : s.walk_point.y > c.y_max ? 8 : 0;
    }
    if (s.walk_outcode == 0 || (s.walk_outcode & code) != 0) return;
    y_edge = !y_edge;
  }
}

void write_polyline_item(const gfx_device_point* pts, int n) {
  gfx_dl_put(gfx_item_polyline | n);
  for (int i = 0; i < n; ++i) {
    gfx_dl_put(pts[i].x - gfx_state.centre_x);
    gfx_dl_put(pts[i].y - gfx_state.centre_y);
  }
  gfx_dl_terminate();
}

void emit_run(platform::DeviceContext* dc, bool equal) {
  gfx_state_record& s = gfx_state;
  const int m = s.pending_count;
  if (s.record_off == 0 && !equal) {
    if (gfx_dl_ensure(2 * m) != 0) {
      s.pending_count = 0;
      return;
    }
    write_polyline_item(s.pending.data(), m);
  }
  if (gfx_paint_now) gfx_paint_run(dc);
}

}  // namespace

void gfx_flush_pending(platform::DeviceContext* dc, int n) {
  gfx_state_record& s = gfx_state;
  const bool equal = gfx_cur->user_window.extra != 0;
  if (s.record_off == 0 && equal && !gfx_replaying) {
    if (gfx_dl_ensure(2 * n) != 0) return;
    write_polyline_item(s.pending.data(), n);
    if (!gfx_paint_now) {
      s.pending_count = 0;
      gfx_update_ui_state();
      return;
    }
  }
  const bool record = s.record_off == 0 && !gfx_replaying;
  const int saved_record_off = s.record_off;
  if (!record) s.record_off = 1;
  s.walk_point = s.pending[0];
  s.walk_outcode = gfx_outcode(s.walk_point);
  s.pending_count = 0;
  for (int i = 1; i < n; ++i) {
    const gfx_device_point p = s.pending[static_cast<size_t>(i)];
    const int c = gfx_outcode(p);
    if (c != 0) {
      if (s.walk_outcode != 0) gfx_clip_entry(p, c);
      if (s.walk_outcode == 0) {
        if (s.pending_count == 0) pending_append();
        gfx_device_point q = p;
        gfx_clip_exit(q, c);
        s.walk_point = q;
        pending_append();
        if (s.pending_count > 1) emit_run(dc, equal);
        s.pending_count = 0;
      }
      s.walk_point = p;
      s.walk_outcode = c;
      continue;
    }
    if (s.walk_outcode != 0) {
      gfx_clip_entry(p, 0);
      s.pending_count = 0;
      pending_append();
    } else if (s.pending_count == 0) {
      pending_append();
    }
    s.walk_point = p;
    s.walk_outcode = 0;
    pending_append();
  }
  if (s.pending_count > 1) emit_run(dc, equal);
  s.pending_count = 0;
  s.record_off = saved_record_off;
  gfx_update_ui_state();
}

void gfx_end_pending() {
  const int n = gfx_state.pending_count;
  gfx_state.pending_count = 0;
  if (n >= 2 && gfx_cur) gfx_flush_pending(gfx_paint_target, n);
}
