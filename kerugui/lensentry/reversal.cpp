// Reversing the order of a range of surfaces, and changing the signs of a range.

#include <cmath>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/pickup_removal.h"

namespace {

constexpr int msg_reversed = -704, msg_flipped = -863;
constexpr double tiny = 1e-40;

bool inside(int s, int m, int x) { return s >= m && s <= x; }

// A reversed or flipped surface no longer follows its sources: its pickups give way to the
// values they gave. Its medium stays (changing signs never changes a glass; the reversal takes
// no range with a picked-up glass), and a solved aperture stays solved: only a picked-up one
// becomes the fixed value it copied, so that reversing or flipping twice gives the lens back.
void drop_pickups(int s) {
  surface_record& r = surface_at(s);
  if (r.curvature_kind != 6 && r.curvature_kind != 7) r.curvature_kind = 0;
  r.curvature_source = 0;
  r.curvature_value = 0;
  r.curvature_factor = 1.0;
  if (r.thickness_kind != 8) r.thickness_kind = 0;
  r.thickness_source = r.thickness_source2 = 0;
  r.thickness_value = 0;
  r.thickness_factor = 1.0;
  r.edge_thickness = 0;
  fix_aperture_pickup(s);
}

// The special apertures of the reversed range that copy an entry of another surface of the
// range would copy it from a later surface once the order is turned, as no pickup does: each
// keeps the shape it copied, as its own.
void keep_copied_special_apertures(int m, int x) {
  for (int s = m; s <= x; ++s) {
    surface_record& r = surface_at(s);
    for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) {
      special_aperture& a = r.special_apertures[k];
      if (!inside(a.sa_source, m, x)) continue;
      a.sa_source = 0;
      a.sa_source_index = -1;
    }
  }
}

void negate_shape(surface_record& r, bool even_terms_only) {
  r.CV = -r.CV;
  r.CVX = -r.CVX;
  if (asphere_record* a = r.asphere_record) {
    for (int k = 0; k < a->nominal_count; k += even_terms_only ? 2 : 1) a->nominal[k] = -a->nominal[k];
    a->changed = 1;
  }
  if (table_data_record* t = r.table_data) {
    for (int k = 0; k < t->point_count; ++k) t->sags[k] = -t->sags[k];
    t->table_changed = 1;
  }
}

// What belongs to the surface itself moves with it.
void swap_surface_bound(surface_record& a, surface_record& b) {
  using std::swap;
  swap(a.CV, b.CV);
  swap(a.CVX, b.CVX);
  swap(a.FCV, b.FCV);
  swap(a.asphere_record, b.asphere_record);
  swap(a.table_data, b.table_data);
  swap(a.CC, b.CC);
  swap(a.CCX, b.CCX);
  swap(a.toric_axis, b.toric_axis);
  swap(a.AP, b.AP);
  swap(a.aperture_kind, b.aperture_kind);
  swap(a.aperture_source, b.aperture_source);
  swap(a.ap_check, b.ap_check);
  swap(a.note, b.note);
  swap(a.note_aux, b.note_aux);
  swap(a.diffractive_record, b.diffractive_record);
  swap(a.special_apertures, b.special_apertures);
  swap(a.special_aperture_count, b.special_aperture_count);
  swap(a.group_kind, b.group_kind);
  swap(a.group_role, b.group_role);
  swap(a.tolerance_record, b.tolerance_record);
  swap(a.DOR, b.DOR);
  swap(a.diffraction_aux, b.diffraction_aux);
  swap(a.GSP, b.GSP);
  swap(a.FCC, b.FCC);
  swap(a.grating_aux, b.grating_aux);
  swap(a.FRN, b.FRN);
  swap(a.ASI, b.ASI);
  swap(a.TIR, b.TIR);
  swap(a.DRW, b.DRW);
  swap(a.perfect_lens_record, b.perfect_lens_record);
  swap(a.further_pointers, b.further_pointers);
  swap(a.extra_pointer, b.extra_pointer);
  swap(a.extra_record, b.extra_record);
}

// What belongs to the space after a surface moves with that space.
void swap_gap_bound(surface_record& a, surface_record& b) {
  using std::swap;
  swap(a.TH, b.TH);
  swap(a.glass_name, b.glass_name);
  swap(a.medium_kind, b.medium_kind);
  swap(a.TCE, b.TCE);
  swap(a.TN5, b.TN5);
  swap(a.element_record, b.element_record);
  swap(a.grin_record, b.grin_record);
  swap(a.last_pointer, b.last_pointer);
  swap(a.ROD, b.ROD);
}

bool gap_variable(int type) { return type == 3 || type == 5 || type == 6 || (type >= 39 && type <= 64) || type == 108; }

}  // namespace

int check_reverse_range(int m, int x, int& message, int& offending) {
  offending = -1;
  auto fail = [&](int msg, int s) {
    message = msg;
    offending = s;
    return 0;
  };
  for (int s = m; s <= x; ++s) {
    const surface_record& r = surface_at(s);
    if (r.hologram_record) return fail(-1196, s);
    if (r.coordinate_record) return fail(-1197, s);
    if (r.drawing_polygon) return fail(-1198, s);
    if (r.medium_kind == medium_reflect || r.medium_kind == medium_glass_pickup) return fail(-1204, s);
    if (r.diffractive_record && inside(r.diffractive_record->doe_pickup_source, m, x)) return fail(-1205, s);
    if (r.group_kind != 0 && r.group_role == 1 && group_end_surface(s) > x) return fail(-1206, -1);
    if (r.group_kind != 0 && r.group_role == 3 && group_start_surface(s) < m) return fail(-1206, -1);
  }
  for (int i = x + 1; i <= image_surface; ++i) {
    const surface_record& before = surface_at(i - 1);
    const surface_record& r = surface_at(i);
    if (before.thickness_kind >= 1 && before.thickness_kind <= 4 &&
        (inside(before.thickness_source, m, x) || inside(before.thickness_source2, m, x))) {
      return fail(-1207, i - 1);
    }
    if ((r.curvature_kind == 1 || r.curvature_kind == 2) && inside(r.curvature_source, m, x)) return fail(-1208, i);
    if (r.aperture_kind == 2 && inside(r.aperture_source, m, x)) return fail(-1209, i);
    if (r.medium_kind == medium_glass_pickup && inside(r.glass_source, m, x)) return fail(-1210, i);
    for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) {
      if (inside(r.special_apertures[k].sa_source, m, x)) return fail(-1211, i);
    }
    if (r.diffractive_record && inside(r.diffractive_record->doe_pickup_source, m, x)) return fail(-1205, i);
  }
  return 1;
}

void reverse_surface_range(int m, int x) {
  keep_copied_special_apertures(m, x);
  for (int s = m; s <= x; ++s) {
    byte_t& role = surface_at(s).group_role;
    if (role == 1) role = 3;
    else if (role == 3) role = 1;
  }
  for (int k = 0; k <= (x - m) / 2; ++k) {
    surface_record& front = surface_at(m + k);
    surface_record& back = surface_at(x - k);
    negate_shape(front, false);
    front.FCV = -front.FCV;
    if (&front != &back) {
      negate_shape(back, false);
      back.FCV = -back.FCV;
      swap_surface_bound(front, back);
      swap_gap_bound(front, surface_at(x - k - 1));
      drop_pickups(x - k);
    }
    if (front.diffractive_record) front.diffractive_record->changed = 1;
    if (back.diffractive_record) back.diffractive_record->changed = 1;
    drop_pickups(m + k);
  }
  indices_changed = 1;
  if (surface_at(x).thickness_kind != 8) surface_at(x).thickness_kind = 0;
  for (int s = m; s <= x; ++s) {
    if (perfect_lens_record* p = surface_at(s).perfect_lens_record)
      p->PFM = std::fabs(p->PFM) <= tiny ? 1e20 : 1 / p->PFM;
  }
  for (int k = 0; variables && k <= last_variable_index; ++k) {
    int& s = variables[k].surface;
    if (!inside(s, m, x)) continue;
    const int mirrored = m + x - s;
    s = gap_variable(variables[k].type) && s != x ? mirrored - 1 : mirrored;
  }
}

// Both commands take the range min..max of their arguments; bounds outside 1..image-1 are
// refused before anything moves.
int reverse_surfaces_command() {
  const int a = argument_int(0), b = argument_int(1);
  const int m = a < b ? a : b, x = a < b ? b : a;
  if (m < 1 || x >= image_surface) return refuse(msg_reverse_bounds, m < 1 ? m : x);
  int message = 0, offending = -1;
  if (!check_reverse_range(m, x, message, offending)) return refuse(message, offending);
  reverse_surface_range(m, x);
  if (!flag(flag_lens_echo_off)) print_message_line(msg_reversed, {m, x});
  tolerance_tables_stale = 1;
  return setup_unless_typed();
}

void flip_surface_range(int first, int last) {
  for (int s = first; s <= last; ++s) {
    surface_record& r = surface_at(s);
    const asphere_record* asph = r.asphere_record;
    negate_shape(r, asph && asph->asphere_kind == 7);
    r.TH = -r.TH;
    if (r.diffractive_record) r.diffractive_record->changed = 1;
    if (r.perfect_lens_record) r.perfect_lens_record->PFL = -r.perfect_lens_record->PFL;
    drop_pickups(s);
  }
  indices_changed = 1;
}

int flip_surface_signs_command() {
  const int a = argument_int(0), b = argument_int(1);
  const int m = a < b ? a : b, x = a < b ? b : a;
  if (m < 1 || x >= image_surface) return refuse(msg_reverse_bounds, m < 1 ? m : x);
  flip_surface_range(m, x);
  if (!flag(flag_lens_echo_off)) print_message_line(msg_flipped, {m, x});
  tolerance_tables_stale = 1;
  return setup_unless_typed();
}
