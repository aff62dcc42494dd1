// Holding and closing graphics windows: a held window keeps its picture against drawing and
// clearing; closing hides a window and returns its record to the empty state, hands the
// output to another open window, and the last open window stays.

#include "graphics/gfx_state.h"
#include "graphics/sliders.h"

int gfx_closing_window = 0;

namespace {

constexpr int last_closable_window = 32;
constexpr int last_user_window = 33;

}  // namespace

void gfx_window_hold(int on, int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window) return;
  gfx_windows[static_cast<size_t>(n)].held = on != 0;
  if (gfx_retitle_hook) gfx_retitle_hook(n);
  if (n == gfx_output_window) gfx_update_ui_state();
}

void gfx_window_close(int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window || !gfx_window_open(n)) return;
  bool another = false;
  for (int k = 1; k <= last_closable_window; ++k) another = another || (k != n && gfx_window_open(k));
  if (!another) return;
  gfx_closing_window = n;
  if (n <= last_closable_window) slider_hide_all();
  if (gfx_hide_window_hook) gfx_hide_window_hook(n);
  gfx_closing_window = 0;
  int next = 0;
  if (n == gfx_output_window) {
    for (int k = 1; k <= last_user_window && next == 0; ++k) {
      if (k != n && gfx_window_open(k)) next = k;
    }
    gfx_set_output_window(-1);
  }
  gfx_window_detach(n);
  if (gfx_set_title_hook) gfx_set_title_hook(n, "");
  if (next > 0) gfx_select_window(next, 0, 0, 0, 0);
  gfx_update_ui_state();
}
