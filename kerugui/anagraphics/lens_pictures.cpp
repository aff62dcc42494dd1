#include "anagraphics/lens_pictures.h"

#include "anagraphics/anagraphics.h"
#include "graphics/graphics.h"

int draw_from_lens(int (*body)(), unsigned parts) {
  const int window = gfx_output_window;
  const unsigned version = window >= 1 ? gfx_windows[static_cast<size_t>(window)].list_version : 0;
  const int status = body();
  // A listing run through a drawing command draws nothing: its window keeps what it showed.
  if (gfx_output_window < 1) return status;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(gfx_output_window)];
  if (gfx_output_window == window && w.list_version == version) return status;
  const std::optional<std::uint64_t> digest = lens_picture_digest(parts);
  w.shows_lens = digest.has_value();
  w.lens_parts = parts;
  w.lens_digest = digest.value_or(0);
  if (w.lens_stale) {
    w.lens_stale = false;
    if (gfx_retitle_hook) gfx_retitle_hook(gfx_output_window);
  }
  return status;
}

void mark_pictures_of_changed_lens() {
  // One digest a mask: the windows showing the same parts share it.
  std::optional<std::uint64_t> digests[16];
  bool taken[16] = {};
  for (int n = 1; n < gfx_window_count; ++n) {
    graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
    if (!w.shows_lens) continue;
    const unsigned parts = w.lens_parts & 15U;
    if (!taken[parts]) digests[parts] = lens_picture_digest(parts), taken[parts] = true;
    // A lens changed and changed back shows what the window drew: the mark goes again.
    if (!digests[parts] || (*digests[parts] != w.lens_digest) == w.lens_stale) continue;
    w.lens_stale = !w.lens_stale;
    if (gfx_retitle_hook) gfx_retitle_hook(n);
  }
}
