// The element-drawing editor's entries: the surface's record (made when missing, with the
// defaults of the element's real diameter class), the element's data, then the drawing or
// the element sheet; and the lens-wide defaults sheet.
#include <cmath>

#include "anagraphics/anagraphics.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/element_drawings.h"
#include "lens/lens.h"
#include "drawing/element_renderer.h"
#include "drawing/element_sheets.h"
#include "drawing/element_summary.h"

namespace {

constexpr int msg_not_element = -927;
constexpr int command_draw = 583;

// The editor reports its refusals in a box; the command itself succeeds.
int report(int status, int n) {
  if (status != 0) sink::msg_box(status, {n});
  return 0;
}

int element_drawing_edit() {
  const int n = argument_int(0);
  // A surface the lens does not have is a wrong number, not a surface of the wrong kind.
  if (n < 0) return ccl_refuse_with_limit(status_below_limit, 0);
  if (n > image_surface) return ccl_refuse_with_limit(status_above_limit, image_surface);
  if (ccl_command != command_draw) return element_drawing_edit_surface(n);
  if (const int status = element_drawing_prepare(n)) return report(status, n);
  return draw_element_drawing(n);
}

int element_drawing_sheet() {
  open_defaults_sheet();
  return 0;
}

}  // namespace

int element_diameter_grew = 0;

int element_drawing_prepare(int n) {
  // The element's data reads surface n + 1 as well: only a surface that qualifies has one.
  if (!element_drawing_allowed(n)) return msg_not_element;
  element_drawing_record*& r = surface_array[n].element_record;
  const bool created = !r;
  if (created && !(r = new_element_record())) return msg_special_data_no_memory;
  const double before = r->diameter;
  compute_element_summary(n);
  if (created) fill_element_class_defaults(*r);
  else if (r->diameter > before) element_diameter_grew = 1;
  return 0;
}

int element_drawing_edit_surface(int n) { return report(open_element_sheet(n), n); }

void register_element_editor() {
  ccl_builtin_table[155] = &element_drawing_sheet;
  ccl_builtin_table[156] = &drawn_from_lens<&element_drawing_edit, picture_optics | picture_element_records>;
}
