// What the rest of the program hands the graphics windows at start-up: the colour cycle,
// pen width and layout from the preferences, and the colour table of the chosen background.

#include "graphics/gfx_state.h"
#include "lens/lens.h"

void gfx_install_services() {
  preference_effects.gfx_set_colour_cycle = &gfx_set_colour_cycle;
  preference_effects.gfx_set_pen_width = &gfx_set_pen_width;
  preference_effects.gfx_layout_set = &gfx_layout_set;
  preference_effects.gfx_layout_get = &gfx_layout_get;
}

void gfx_apply_display_settings(const std::string& public_folder, bool white_background, bool monochrome) {
  create_graphics_palette(public_folder + "/ccl/palette.txt", white_background);
  gfx_monochrome = monochrome;
}
