// The floating preview window: graphics window 34 holds the picture of the candidate the
// user is looking at, the browse list beside it the candidates; the print target and the
// graphics window of before come back when browsing ends.
#include "graphics/gfx_window.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

int preview_mode = 0;
void (*gfx_show_preview_hook)() = nullptr;

namespace {

int kept_output_window = 0;
int kept_gfx_window = 0;

}  // namespace

void preview_window_begin(const std::string& title, browse_callback_fn click_callback, cell_callback level_callback,
                          int level_rows, int level_mode) {
  if (preview_mode) return;
  browse_callback = click_callback;
  if (gfx_show_preview_hook) gfx_show_preview_hook();
  // Without a window on screen (tests, a failed creation) the picture is drawn off screen.
  gfx_attach_own_canvas(gfx_preview_window, 0, 0);
  if (gfx_set_title_hook) gfx_set_title_hook(gfx_preview_window, title);
  kept_output_window = output_window;
  kept_gfx_window = gfx_output_window;
  preview_mode = 1;
  gfx_set_output_window(gfx_preview_window);
  gfx_clear(1);
  select_list_row(0, 0);
  if (level_callback && !browse_active) {
    push_sheet_level(level_callback, level_rows, level_mode);
    browse_active = 1;
  }
}

void preview_window_end() {
  if (!preview_mode) return;
  preview_mode = 0;
  update_scroll_bars(0);
  output_window = kept_output_window;
  if (kept_gfx_window > 0 && kept_gfx_window != gfx_preview_window) gfx_set_output_window(kept_gfx_window);
  else gfx_set_output_window(-1);
  kept_output_window = 0;
  kept_gfx_window = 0;
}

void preview_window_on_click(int x, int y) {
  // Clicks count only while a candidate is being browsed: outside it nobody listens.
  if (!preview_mode || !browse_callback) return;
  const int saved = gfx_output_window;
  gfx_set_output_window(gfx_preview_window);
  browse_event event;
  gfx_pixel_to_user(x, y, event.x, event.y);
  if (saved != gfx_preview_window) gfx_set_output_window(saved > 0 ? saved : -1);
  event.kind = browse_kind_click;
  if (const int status = send_browse_event(event); status != 0) msg_report_error(status);
}
