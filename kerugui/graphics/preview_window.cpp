// The floating preview window: graphics window 34 holds the picture of the candidate the
// user is looking at, and the output window of before comes back when browsing ends.
#include "graphics/gfx_window.h"

int preview_mode = 0;

namespace {

browse_callback_fn browse_callback = nullptr;
int kept_output_window = 0;

}  // namespace

void preview_window_begin(const std::string& title, browse_callback_fn callback) {
  if (preview_mode) return;
  browse_callback = callback;
  gfx_attach_own_canvas(gfx_preview_window, 0, 0);
  if (gfx_set_title_hook) gfx_set_title_hook(gfx_preview_window, title);
  kept_output_window = gfx_output_window;
  preview_mode = 1;
  gfx_set_output_window(gfx_preview_window);
}

void preview_window_end() {
  if (!preview_mode) return;
  preview_mode = 0;
  if (kept_output_window > 0) gfx_set_output_window(kept_output_window);
  else gfx_set_output_window(-1);
  kept_output_window = 0;
  const browse_callback_fn callback = browse_callback;
  browse_callback = nullptr;
  if (callback) callback(browse_event{7});
}

int preview_browse(const browse_event& event) { return browse_callback ? browse_callback(event) : 0; }
