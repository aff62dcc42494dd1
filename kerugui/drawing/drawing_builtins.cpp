// The lens-drawing built-ins in the run time's table.

#include "anagraphics/anagraphics.h"
#include "ccl/ccl.h"
#include "drawing/conditions_sheet.h"
#include "drawing/drawing.h"
#include "drawing/drawing_state.h"
#include "drawing/element_drawings.h"
#include "lensentry/lensentry.h"

namespace {
int draw_default_rays_command() { return draw_default_rays(); }

// A lens drawing drawn anew shows the lens as it stands, as an analysis window does, and says
// so once the lens changes; lines drawn into it add to the lens it showed.
int lens_drawing_command() {
  return ccl_command == command_draw_into ? run_draw_lens() : draw_from_lens(&run_draw_lens, lens_drawing_picture);
}

int drawing_view() { return current_drawing_conditions().dlav; }

}  // namespace

void install_drawing_entry_links() {
  lens_entry_links& links = entry_links();
  links.drawing_view = &drawing_view;
  links.draw_default_rays = &draw_default_rays;
  links.edit_element_drawing = &element_drawing_edit_surface;
  links.open_drawing_conditions_sheet = &open_drawing_conditions_sheet;
}

void register_drawing_builtins() {
  install_drawing_entry_links();
  lens_drawing_alloc();
  register_element_builtins();
  ccl_builtin_table[262] = &lens_drawing_command;
  ccl_builtin_table[263] = &draw_rays_command;
  ccl_builtin_table[264] = &drawn_from_lens<&draw_lens_by_kind, lens_drawing_picture>;
  ccl_builtin_table[265] = &draw_default_rays_command;
  ccl_builtin_table[266] = &export_dxf_command;
  ccl_builtin_table[267] = &export_iges_command;
  ccl_builtin_table[269] = &export_step_command;
}
