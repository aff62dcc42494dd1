// All rows of one surface, in the order that rebuilds it when they run after NXT.
#include <cstdint>
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_rows.h"
#include "raytrace/raytrace.h"

namespace {

void write_group_rows(const surface_record& r) {
  if (r.group_kind >= 1 && r.group_role == 1) {
    static const char* const starts[] = {"LMO NSS", "LMO ELE", "LMO EGR"};
    if (r.group_kind <= 3) emit_row(starts[r.group_kind - 1]);
    if (std::strncmp(r.group_name, "           ", 11) != 0) {
      // The name is kept blank-padded to its eleven places: the padding is no part of it.
      std::string name(r.group_name, strnlen(r.group_name, 11));
      name.erase(name.find_last_not_of(' ') + 1);
      emit_row("LMN " + ccl_quoted_text(name));
    }
  }
  if (r.group_kind >= 1 && r.group_role == 3) emit_row("LME");
}

void write_aperture_rows(const surface_record& r, int s) {
  const std::string radius = row_number(r.AP);
  // "AP CHK 0.0" alone is a checked aperture of the set-up: a checked fixed aperture of 0
  // is written fixed first, and its check row then keeps it fixed.
  const bool checked = r.ap_check == 1, checked_zero = checked && r.AP == 0;
  switch (r.aperture_kind) {
    case 1:
      emit_row(row_text(checked && !checked_zero ? "AP CHK %s" : "AP  %s", radius.c_str()));
      if (checked_zero) emit_row("AP CHK 0.0");
      break;
    case 7:
      emit_row(row_text(checked && !checked_zero ? "APF CHK %s" : "APF  %s", radius.c_str()));
      if (checked_zero) emit_row("APF CHK 0.0");
      break;
    case 2: emit_row(row_text("%s %d", "PK  AP ", r.aperture_source - s)); break;
    default: break;
  }
  if ((r.aperture_kind == 0 || r.aperture_kind == 2) && r.ap_check == 1) emit_row("AP CHK 0.0");
}

bool has_asphere(const surface_record& r, int kind) {
  return r.asphere_record && r.asphere_record->asphere_kind == kind;
}

void write_shape_rows(const surface_record& r) {
  if (differs(r.CC, 0.0)) emit_value_row("CC  ", r.CC);
  const bool own_x_curvature =
      r.toric_axis != 0 ||
      (r.surface_type == 8 &&
       (has_asphere(r, asphere_biconic) || has_asphere(r, asphere_anamorphic) || has_asphere(r, asphere_special)));
  if (own_x_curvature && differs(r.CVX, 1e20)) emit_value_row("CVX ", r.CVX);
  if (!has_asphere(r, asphere_standard)) return;
  const asphere_record& a = *r.asphere_record;
  const auto coefficient = [&](int i) { return i < a.nominal_count && a.nominal ? a.nominal[i] : 0.0; };
  emit_row(row_text("%s  %s", "AD  ", row_number(coefficient(2)).c_str()));
  static const char* const keywords[] = {"AE  ", "AF  ", "AG  "};
  for (int i = 0; i < 3; ++i)
    if (differs(coefficient(3 + i), 0.0)) emit_value_row(keywords[i], coefficient(3 + i));
}

void write_surface_flag_rows(const surface_record& r, int s) {
  if (r.DOR != 0 && !r.diffractive_record) emit_row(row_text("%s %d", "GOR ", r.DOR));
  if (differs(r.GSP, 0.0)) emit_value_row("GSP ", r.GSP);
  if (r.FRN) emit_row("FRN FRESNEL");
  if (differs(r.FCV, 0.0)) emit_value_row("FCV ", r.FCV);
  if (differs(r.FCC, 0.0)) emit_value_row("FCC ", r.FCC);
  if (r.ASI) emit_row("ASI ALTERNATE");
  if (r.TIR) emit_row("TIR YES");
  if (r.ROD) emit_row("ROD YES");
  static const char* const drawing[] = {nullptr, "DRW OFF", "DRW AP", "DRW ON"};
  if (r.DRW >= 1 && r.DRW <= 3) emit_row(drawing[r.DRW]);
  if (r.LDP != 0) emit_row(row_text("%s %d", "LDP ", r.LDP));
  if (r.return_record) {
    const int back = r.return_record->ref_surface;
    emit_row(row_text("RCO %d", back > 0 ? back - s : back));
  }
  if (r.note) emit_row("NOT " + ccl_quoted_text(r.note));
}

// The polygon's size, then the vertex and face slots in use, numbered from 1.
void write_polygon_rows(const drawing_polygon_record& p) {
  emit_row(row_text("BDI %d %d", p.vertex_count, p.face_count));
  for (int i = 0; i < p.vertex_count; ++i) {
    const polygon_vertex& v = p.vertices[i];
    if (v.surface_offset < 0) continue;
    emit_row(row_text("VX %d ", i + 1) + row_number(v.x) + " " + row_number(v.y) + " " + row_number(v.z) +
             row_text(" %d", v.surface_offset));
  }
  for (int j = 0; j < p.face_count; ++j) {
    const std::int16_t* f = p.faces[j].vertex;
    if (f[0] == 0) continue;
    // A face typed with three vertices closes on its first one: the short row reads back so.
    if (f[3] == f[0]) emit_row(row_text("PF %d %d %d %d", j + 1, f[0], f[1], f[2]));
    else emit_row(row_text("PF %d %d %d %d %d", j + 1, f[0], f[1], f[2], f[3]));
  }
}

void write_hologram_rows(const hologram_record& h) {
  emit_row(row_text("%s %d", "HV1 ", h.HV1));
  emit_row(row_text("%s %d", "HV2 ", h.HV2));
  emit_row(row_text("%s %d", "HOR ", h.HOR));
  const char* const keywords[] = {"HWV ", "HX1 ", "HY1 ", "HZ1 ", "HX2 ", "HY2 ", "HZ2 "};
  const double values[] = {h.HWV, h.HX1, h.HY1, h.HZ1, h.HX2, h.HY2, h.HZ2};
  for (int k = 0; k < 7; ++k)
    if (differs(values[k], 0.0)) emit_value_row(keywords[k], values[k]);
}

// The spline's last point number, its first slope, then each further point's height and slope.
void write_spline_rows(const table_data_record& t) {
  emit_row(row_text("%s %d", "SPL ", t.point_count - 1));
  if (differs(t.slopes[0], 0.0)) emit_value_row("SS0", t.slopes[0]);
  for (int i = 1; i < t.point_count; ++i) {
    if (differs(t.abscissae[i], 0.0)) emit_value_row(row_text("SH%d", i).c_str(), t.abscissae[i]);
    if (differs(t.slopes[i], 0.0)) emit_value_row(row_text("SS%d", i).c_str(), t.slopes[i]);
  }
}

// The surface before the first one written: a number a row writes from the lens start (a
// skip's target) counts, in copied surfaces, from the first copied, as a paste reads it.
int numbering_base = 0;

}  // namespace

void write_surface_rows(int s, const char* header) {
  const surface_record& r = surface_array[s];
  if (header) emit_row(header);
  write_medium_rows(s);
  write_group_rows(r);
  if (r.SKP != 0) emit_row(row_text("SKP %d", r.SKP - numbering_base));
  // The first PFL row a surface reads makes it flat: written before the curvature, it leaves
  // a radius typed after it standing, as it stands in the lens.
  if (r.perfect_lens_record) {
    emit_row(row_text("%s  %s", "PFL  ", row_number(r.perfect_lens_record->PFL).c_str()));
    if (differs(r.perfect_lens_record->PFM, 0.0)) emit_value_row("PFM ", r.perfect_lens_record->PFM);
  }
  write_curvature_rows(s);
  write_thickness_rows(s);
  write_aperture_rows(r, s);
  // A lens file leaves a stop on surface 1 unsaid, where a new lens has it; copied surfaces
  // carry the stop wherever it stands, to bring it back with its surface.
  if (s == stop_surface && (s != 1 || lens_text_to_buffer)) emit_row("AST ");
  if (s == reference_surface && reference_surface != stop_surface) emit_row("RFS ");
  if (r.curvature_kind != 1 && r.curvature_kind != 2) write_shape_rows(r);
  if (r.asphere_record && r.asphere_record->asphere_kind != asphere_standard) write_asphere_rows(s);
  if (r.diffractive_record) write_diffractive_rows(s);
  if (r.hologram_record) write_hologram_rows(*r.hologram_record);
  if (r.table_data && r.table_data->table_kind == 14 && r.curvature_kind != 1 && r.curvature_kind != 2)
    write_spline_rows(*r.table_data);
  if (r.coordinate_record) write_decenter_rows(s);
  if (r.drawing_polygon) write_polygon_rows(*r.drawing_polygon);
  if (r.grin_record) write_gradient_rows(s);
  if (r.special_aperture_count >= 1 && r.special_apertures) write_special_aperture_rows(s);
  write_element_rows(s);
  write_surface_flag_rows(r, s);
  if (r.tolerance_record) write_tolerance_rows(s);
}

std::string surface_clipboard_text(int first, int last) {
  bring_lens_up_to_date();
  lens_text_buffer.clear();
  lens_text_to_buffer = 1;
  numbering_base = first - 1;
  // A line a surface: a paste reads each line as a row, so a long copy is never one row
  // longer than the compiler takes.
  for (int s = first; s <= last; ++s) {
    write_surface_rows(s, "NXT");
    lens_text_buffer += '\n';
  }
  lens_text_to_buffer = 0;
  numbering_base = 0;
  return lens_text_buffer;
}
