// The two shape editors: the conic constant with the name of its conic section and the
// choice of a symmetric, cylindrical or toric surface with its second curvature; and the
// standard deformation coefficients of orders 4 to 10. A deformation record the editor made
// for itself and that nobody filled is removed again at the close.

#include <cmath>

#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/pickup_removal.h"
#include "lensentry/special_editor.h"
#include "textout/textout.h"

namespace {

constexpr int skip = 0x8000, item_kind = 12 << 11;
constexpr int frozen_radius = 6;

// ---- conic and toric

constexpr int field_conic = 622, field_cvx = 650, field_symmetric = 2028, field_cylindrical = 2027, field_toric = 2026;

bool toric_chosen = false;  // the user chose the toric shape before it has a second curvature

int asphere_kind(const surface_record& r) { return r.asphere_record ? r.asphere_record->asphere_kind : -1; }
bool xz_shape(int kind) { return kind >= 4 && kind <= 7; }

int conic_section_message(double cc) {
  if (cc < -1) return -566;
  if (cc == -1) return -567;
  if (cc < 0) return -568;
  if (cc == 0) return -569;
  return -570;
}

void shape_item(int field, bool marked, bool frozen, int message) {
  const int code = item_kind + field + (!marked && frozen ? skip : 0);
  msg_print_field(code, editor_surface.number(), marked ? 1 : 0, message);
  print_blanks(2);
}

void conic_rows(int s) {
  const surface_record& r = surface_at(s);
  const int kind = asphere_kind(r);
  const bool frozen = r.curvature_kind == frozen_radius;
  print_text("@\n");
  print_formatted("%s  ", "Conic constant:    ");
  print_editor_value(field_conic, r.CC);
  print_text("@\n");
  msg_print(-565);
  msg_print(conic_section_message(r.CC));
  print_text("@\n@\n");
  msg_print(-642);
  const bool toric = (r.toric_axis > 0 && r.CVX != 0) || toric_chosen || kind == 6 || kind == 7;
  shape_item(field_symmetric, r.toric_axis == 0 && r.surface_type != 8, frozen, -643);
  shape_item(field_cylindrical, r.toric_axis > 0 && r.CVX == 0 && !toric_chosen, frozen, -644);
  shape_item(field_toric, toric, frozen, kind == 6 || kind == 7 ? -732 : -645);
  print_text("@\n");
  const bool cvx_fixed = !toric || frozen;
  if (cvx_fixed) begin_output_field(skip, s);
  print_formatted("%s  ", xz_shape(kind) ? "X-Z curvature:     " : "Toric curvature:   ");
  if (cvx_fixed) {
    begin_output_field(skip + field_cvx, s);
    print_number(r.CVX);
  } else {
    print_editor_value(field_cvx, r.CVX);
  }
  print_text("@\n");
}

int conic_prepare(int s, bool) {
  const surface_record& r = surface_at(s);
  if (r.toric_axis == 0) toric_chosen = false;
  else if (r.CVX != 0) toric_chosen = true;
  else toric_chosen = xz_shape(asphere_kind(r));
  return 0;
}

void drop_xz_shape(surface_record& r) {
  if (!xz_shape(asphere_kind(r))) return;
  free_special_record(r.asphere_record);
  r.asphere_record = nullptr;
}

int conic_activate(int s, cell_event_record& event) {
  surface_record& r = surface_at(s);
  switch (event.field_code & 0x7FF) {
    case field_symmetric:
      clear_second_curvature(s);
      toric_chosen = false;
      drop_xz_shape(r);
      return 0;
    case field_cylindrical:
      set_second_curvature(s, 0);
      toric_chosen = false;
      drop_xz_shape(r);
      return 0;
    case field_toric:
      if (!toric_chosen) set_second_curvature(s, 0);
      toric_chosen = true;
      return 0;
    default: return 0;
  }
}

int conic_value(int s, cell_event_record& event) {
  const int field = event.field_code & 0x7FF;
  if (field == field_conic) set_conic(s, event_real(event));
  else if (field == field_cvx) set_second_curvature(s, event_real(event));
  return 0;
}

// The re-check after every edit keeps the chosen toric shape: only the display recomputes it.
int conic_prepare_display(int s, bool first) { return first ? conic_prepare(s, first) : 0; }

special_editor conic_editor{
    sheet_undo_copy{-1507}, -736,        -1002,  -1328, conic_prepare_display, conic_rows, nullptr,
    conic_activate,         conic_value, nullptr};

int conic_callback(cell_event_record& event) {
  // Every display, also a reopen, takes the toric state from the surface.
  if (event.kind == cell_kind_shown && conic_editor.undo.held()) conic_prepare(editor_surface.number(), false);
  return special_editor_event(conic_editor, event);
}

// ---- deformation coefficients

constexpr int field_first_order = 682, code_delete = 26609;

bool keep_deformation = false;

bool standard(const surface_record& r) { return r.asphere_record && r.asphere_record->asphere_kind == 0; }

double coefficient(const surface_record& r, int k) {
  const asphere_record* a = r.asphere_record;
  const int term = 2 + k;
  return a && term < a->nominal_count ? a->nominal[term] : 0.0;
}

void deformation_rows(int s) {
  const surface_record& r = surface_at(s);
  print_text("@\n");
  for (int k = 0; k < 4; ++k) {
    print_formatted(k < 3 ? " %d%s  " : "%d%s  ", 4 + 2 * k, "th order deformation coefficient:");
    print_editor_value(field_first_order + k, coefficient(r, k));
    print_text(k < 3 ? "@\n@\n" : "@\n");
  }
  msg_print_field(code_delete, s, 0, -675);
  print_text("@\n");
}

int deformation_prepare(int s, bool first) {
  if (first) keep_deformation = standard(surface_at(s));
  if (standard(surface_at(s))) return 0;
  if (const int status = alloc_surface_asphere(s, 0, 0); status != 0) return status;
  run_setup();
  return 0;
}

bool deformation_entered(int s, const cell_event_record& event, char* text) {
  const int k = (event.field_code & 0x7FF) - field_first_order;
  if (k >= 0 && k < 4) write_number_text(text, coefficient(surface_at(s), k));
  return true;
}

int deformation_activate(int s, cell_event_record&) {
  surface_record& r = surface_at(s);
  free_special_record(r.asphere_record);
  r.asphere_record = nullptr;
  return 0;
}

int deformation_value(int s, cell_event_record& event) {
  const int k = (event.field_code & 0x7FF) - field_first_order;
  if (k < 0 || k > 3) return 0;
  set_asphere_coefficient(s, 4 + 2 * k, event_real(event));
  keep_deformation = true;
  return 0;
}

int deformation_cleanup(int s, int) {
  surface_record& r = surface_at(s);
  if (keep_deformation || !standard(r)) return 0;
  for (int k = 0; k < 4; ++k)
    if (coefficient(r, k) != 0) return 0;
  free_special_record(r.asphere_record);
  r.asphere_record = nullptr;
  return run_setup();
}

special_editor deformation_editor{sheet_undo_copy{-1508},
                                  -737,
                                  -1004,
                                  -1329,
                                  deformation_prepare,
                                  deformation_rows,
                                  deformation_entered,
                                  deformation_activate,
                                  deformation_value,
                                  deformation_cleanup};

int deformation_callback(cell_event_record& event) { return special_editor_event(deformation_editor, event); }

}  // namespace

int open_conic_editor() { return open_special_editor(&conic_callback, 7, conic_editor.prompt, true); }
int open_deformation_editor() {
  return open_special_editor(&deformation_callback, 10, deformation_editor.prompt, true);
}
