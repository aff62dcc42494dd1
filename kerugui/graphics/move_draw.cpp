// Move and draw in user coordinates: they only feed the pending polyline; recording,
// clipping and painting happen when it is flushed.

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_state.h"

namespace {

void start_at_current_point() {
  gfx_state.pending[0] = gfx_user_to_device(gfx_cur->current_x, gfx_cur->current_y);
  gfx_state.pending_count = 1;
  ccl_flag_set(flag_graphics_has_picture);
}

void extend_to(double x, double y) {
  if (gfx_state.pending_count == 0) start_at_current_point();
  gfx_cur->current_x = x;
  gfx_cur->current_y = y;
  gfx_state_record& s = gfx_state;
  s.pending[static_cast<size_t>(s.pending_count)] = gfx_user_to_device(x, y);
  if (s.pending_count + 1 >= s.pending_capacity) {
    // A full buffer is flushed as one run and the line goes on from its last point.
    const gfx_device_point kept = s.pending[static_cast<size_t>(s.pending_count)];
    const int n = s.pending_count + 1;
    s.pending_count = 0;
    gfx_flush_pending(gfx_paint_target, n);
    s.pending[0] = kept;
    s.pending_count = 1;
    return;
  }
  ++s.pending_count;
  ccl_flag_set(flag_graphics_has_picture);
}

}  // namespace

void gfx_move(double x, double y) {
  gfx_end_pending();
  gfx_cur->current_x = x;
  gfx_cur->current_y = y;
  start_at_current_point();
}

void gfx_move_rel(double dx, double dy) { gfx_move(gfx_cur->current_x + dx, gfx_cur->current_y + dy); }

void gfx_draw(double x, double y) { extend_to(x, y); }

void gfx_draw_rel(double dx, double dy) { extend_to(gfx_cur->current_x + dx, gfx_cur->current_y + dy); }

void gfx_position(double& x, double& y) {
  x = gfx_cur->current_x;
  y = gfx_cur->current_y;
}
