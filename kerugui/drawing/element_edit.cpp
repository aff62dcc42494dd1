// The element-drawing editor's entry: the surface's record (made when missing, with the
// defaults of the element's real diameter class), the element's data, then the drawing.
#include <cmath>

#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "drawing/element_drawings.h"
#include "drawing/element_record.h"
#include "drawing/element_renderer.h"
#include "drawing/element_summary.h"
#include "lens/lens_globals.h"
#include "lens/lens_services.h"
#include "lens/surface_array.h"

namespace {

constexpr int msg_no_memory = -508, msg_not_element = -927;

}  // namespace

int element_diameter_grew = 0;

int element_drawing_prepare(int n) {
  // The element's data reads surface n + 1 as well: only a surface that qualifies has one.
  if (!element_drawing_allowed(n)) return msg_not_element;
  element_drawing_record*& r = surface_array[n].element_record;
  const bool created = !r;
  if (created && !(r = new_element_record())) return msg_no_memory;
  const double before = r->diameter;
  compute_element_summary(n);
  if (created) fill_element_class_defaults(*r);
  else if (r->diameter > before) element_diameter_grew = 1;
  return 0;
}

int element_drawing_edit() {
  const int n = argument_int(0);
  if (const int status = element_drawing_prepare(n)) {
    lens_services.msg_box(status, {n});
    return 0;
  }
  return draw_element_drawing(n);
}

void register_element_editor() { ccl_builtin_table[156] = &element_drawing_edit; }
