// Holding and closing graphics windows: a held window keeps its picture against drawing and
// clearing; closing returns a window to the empty state and hands the output to another
// open window, and the last open window stays.

#include "graphics/gfx_state.h"

namespace {

constexpr int last_closable_window = 32;

bool window_open(int n) { return gfx_windows[static_cast<size_t>(n)].attached; }

}  // namespace

void gfx_window_hold(int on, int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window) return;
  gfx_windows[static_cast<size_t>(n)].held = on != 0;
  if (n == gfx_output_window) gfx_update_ui_state();
}

void gfx_window_close(int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window || !window_open(n)) return;
  bool another = false;
  for (int k = 1; k <= last_closable_window; ++k) another = another || (k != n && window_open(k));
  if (!another) return;
  const bool was_output = n == gfx_output_window;
  gfx_window_detach(n);
  if (!was_output) return;
  for (int k = 1; k < gfx_preview_window; ++k) {
    if (k != n && window_open(k)) {
      gfx_set_output_window(k);
      break;
    }
  }
  gfx_update_ui_state();
}
