#include "anagraphics/lens_pictures.h"

#include "anagraphics/anagraphics.h"
#include "graphics/graphics.h"
#include "raytrace/raytrace.h"

int draw_from_lens(int (*body)()) {
  const int window = gfx_output_window;
  const unsigned version = window >= 1 ? gfx_windows[static_cast<size_t>(window)].list_version : 0;
  const int status = body();
  // A listing run through a drawing command draws nothing: its window keeps what it showed.
  if (gfx_output_window < 1) return status;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(gfx_output_window)];
  if (gfx_output_window == window && w.list_version == version) return status;
  w.shows_lens = true;
  w.lens_changes = lens_change_count;
  if (w.lens_stale) {
    w.lens_stale = false;
    if (gfx_retitle_hook) gfx_retitle_hook(gfx_output_window);
  }
  return status;
}

void mark_pictures_of_changed_lens() {
  for (int n = 1; n < gfx_window_count; ++n) {
    graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
    if (!w.shows_lens || w.lens_stale || w.lens_changes == lens_change_count) continue;
    w.lens_stale = true;
    if (gfx_retitle_hook) gfx_retitle_hook(n);
  }
}
