// Which surfaces a lens drawing shows, in which order it meets them, which of them form one
// solid element with the next, and the running direction of travel after mirrors.

#include <cmath>

#include "drawing/drawing_state.h"
#include "lens/lens.h"

int drawing_surface = -1;
int direction_reversed = 0;

namespace {

constexpr byte_t drw_off = 1, drw_ap = 2, drw_on = 3;
int group_direction_out = 0;

bool index_changes(int s) {
  return std::fabs(index_before(s, current_wavelength) / index_after(s, current_wavelength) - 1) > 1e-40;
}

bool has_optical_special_data(const surface_record& r) {
  return r.hologram_record || r.diffractive_record || r.extra_record || r.special_aperture_count > 0 ||
         (r.DOR != 0 && r.GSP != 0);
}

bool has_medium_records(int s) {
  const surface_record& r = surface_array[s];
  return r.aux_record || r.perfect_lens_record || r.grin_record || r.aux_record2 ||
         (s > 0 && surface_array[s - 1].grin_record);
}

bool image_follows_last() {
  const drawing_conditions_view dc = current_drawing_conditions();
  return drawing.last_surface == image_surface - 1 && dc.dlrs == 3 && surface_array[image_surface].DRW == drw_on &&
         (dc.dlls <= 0 || dc.dlls >= image_surface);
}

}  // namespace

int surface_not_drawn() {
  const int n = drawing_surface;
  const surface_record& r = surface_array[n];
  if ((n == image_surface && r.DRW == drw_on) || (n == 0 && r.DRW == drw_on && current_drawing_conditions().dlfs < 1))
    return 0;
  if (n < drawing.first_surface || n > drawing.last_surface) return 1;
  if (r.DRW == drw_off || (r.DRW == drw_ap && drawing.view_kind >= 5)) return 1;
  if (n == 0) return drawing.all_surfaces ? 0 : 1;
  if (r.group_kind == 1 && r.group_role != 1 && r.group_role != 0)
    return r.special_aperture_count > 0 || r.AP != 0 ? 0 : 1;
  if (r.marker_bytes[0] == 1 || (n > 0 && surface_array[n - 1].marker_bytes[0] == 2)) return 0;
  if (n == image_surface) return drawing.all_surfaces ? 0 : 1;
  if (r.DRW == drw_on) return 0;
  if (drawing.all_surfaces || reflects(n) || index_changes(n) || has_optical_special_data(r) || has_medium_records(n))
    return 0;
  return 1;
}

void update_direction_parity() {
  const int n = drawing_surface;
  const surface_record& r = surface_array[n];
  const bool turns = reflects(n) || r.TIR;
  if (r.group_kind == 1) {
    if (r.group_role == 1) {
      if (turns) direction_reversed = 1 - direction_reversed;
      int exit = n + 1;
      while (exit < image_surface && surface_array[exit].group_role != 3) ++exit;
      double x = r.TH;
      if (exit <= image_surface && surface_array[exit].coordinate_record)
        x += surface_array[exit].coordinate_record->DCZ;
      group_direction_out = (direction_reversed == 1 && x >= 0) || (direction_reversed == 0 && x <= 0)
                                ? 1 - direction_reversed
                                : direction_reversed;
    } else if (r.group_role == 3) {
      direction_reversed = group_direction_out;
    }
    return;
  }
  if (n >= image_surface) return;
  if (r.return_record && r.TH > 0) direction_reversed = 0;
  else if (turns) direction_reversed = 1 - direction_reversed;
}

bool surface_joins_next(int s) {
  if (s >= drawing.last_surface || s >= image_surface) return false;
  const surface_record& r = surface_array[s];
  if (r.ROD) return true;
  if (r.group_kind == 1 && r.group_role != 3) return false;
  if (index_after(s, current_wavelength) <= 1.0001) return false;
  const decentre_tilt_record* next = surface_array[s + 1].coordinate_record;
  if (next && surface_array[s + 1].global_ref_record == nullptr &&
      (std::fabs(next->TLA) > 1 || std::fabs(next->TLB) > 1 || std::fabs(next->TLC) > 1 ||
       std::fabs(next->DCX) > 0.01 || std::fabs(next->DCY) > 0.01))
    return false;
  if (next && surface_array[s + 1].global_ref_record) return false;
  return r.return_record == nullptr;
}

int next_drawing_surface() {
  const int a = drawing_surface;
  if (a >= drawing.last_surface) {
    if (a == drawing.last_surface && image_surface == a + 1 && image_follows_last()) {
      drawing_surface = image_surface;
      return 1;
    }
    return 0;
  }
  int s = a + 1;
  while (surface_array[s].SKP != 0) {
    const int target = surface_array[s].SKP;
    if (target > drawing.last_surface || target <= s) return 0;
    s = target;
  }
  drawing_surface = s;
  return 1;
}

bool drawing_surface_skippable() {
  const int n = drawing_surface;
  const surface_record& r = surface_array[n];
  if (n < drawing.first_surface || (n > drawing.last_surface && n != image_surface)) return true;
  if (n == 0 || n == image_surface) return !drawing.all_surfaces;
  if (r.group_role == 1 || (n > 0 && surface_array[n - 1].group_role == 3)) return false;
  if (r.DRW == drw_on) return false;
  if (drawing.all_surfaces || reflects(n) || index_changes(n) || has_optical_special_data(r)) return false;
  return !has_medium_records(n);
}
