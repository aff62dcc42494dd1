// What the rest of the program hands the graphics windows at start-up: the colour cycle,
// pen width and layout from the preferences, and the colour table of the chosen background,
// which follows the background switch while pictures show.

#include "Platform/Painting.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "lens/lens.h"

void gfx_install_services() {
  preference_effects.gfx_set_colour_cycle = &gfx_set_colour_cycle;
  preference_effects.gfx_set_pen_width = &gfx_set_pen_width;
  preference_effects.gfx_layout_set = &gfx_layout_set;
  preference_effects.gfx_layout_get = &gfx_layout_get;
}

namespace {

std::string palette_file(const std::string& public_folder) { return public_folder + "/ccl/palette.txt"; }

}  // namespace

void gfx_apply_display_settings(const std::string& public_folder, bool white_background, bool monochrome) {
  create_graphics_palette(palette_file(public_folder), white_background);
  gfx_monochrome = monochrome;
}

void gfx_change_background(const std::string& public_folder, bool white_background) {
  if (white_background == gfx_white_background) return;
  create_graphics_palette(palette_file(public_folder), white_background);
  // Every picture is painted again from its list, on the new background and in its colours.
  for (const graphics_window_record& w : gfx_windows) {
    if (w.window != platform::no_window) platform::invalidate(w.window);
  }
}
