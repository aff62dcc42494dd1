// The lens-drawing built-ins in the run time's table.

#include "ccl/call_machinery.h"
#include "drawing/conditions_sheet.h"
#include "drawing/drawing.h"
#include "drawing/drawing_state.h"
#include "drawing/element_drawings.h"

namespace {
int draw_default_rays_command() { return draw_default_rays(); }
}  // namespace

void register_drawing_builtins() {
  lens_drawing_alloc();
  register_element_builtins();
  ccl_builtin_table[262] = &run_draw_lens;
  ccl_builtin_table[263] = &draw_rays_command;
  ccl_builtin_table[264] = &draw_lens_by_kind;
  ccl_builtin_table[265] = &draw_default_rays_command;
  ccl_builtin_table[266] = &export_dxf_command;
  ccl_builtin_table[267] = &export_iges_command;
  ccl_builtin_table[269] = &export_step_command;
}
