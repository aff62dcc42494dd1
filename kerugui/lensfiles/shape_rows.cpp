// Curvature and thickness rows: the value, a pickup from another surface, or a solve with
// the value it yields now. Pickup sources are written relative to the surface.
#include "lens/lens.h"
#include "lensentry/link_rows.h"
#include "lensfiles/lens_rows.h"

namespace {

std::string factor_text(double factor) { return factor == 1.0 ? std::string() : row_number(factor); }

// The radius whose reading (1 / radius) gives the curvature back.
double radius_of(const surface_record& r) {
  if (r.CV == 0.0) return 0.0;
  const auto inverse = [](double x) { return 1.0 / x; };
  return written_value(r.CV, inverse, inverse);
}

void radius_row(const surface_record& r) {
  const double radius = radius_of(r);
  if (differs(radius, 0.0)) emit_value_row("RD  ", radius);
}

void thickness_row(const surface_record& r) {
  if (differs(r.TH, 0.0)) emit_value_row("TH  ", r.TH);
}

// A pickup or solve row, its values in the table's order; pickup sources relative to s.
void write_link_row(const link_row& row, const surface_record& r, int s) {
  if (row.sources == 0 && row.values == 0) {
    emit_row(link_keyword(row));
    return;
  }
  std::string text;
  if (row.sources > 0) {
    text = row_text("PK %s %d", row.keyword, link_source(row, r, 0) - s);
    if (row.sources == 2 && link_source(row, r, 1) != 0) text += row_text(" %d", link_source(row, r, 1) - s);
    text += " " + row_number(link_value(row, r, 0)) + " " + factor_text(link_value(row, r, 1));
  } else {
    text = row.keyword;
    for (int i = 0; i < row.values; ++i) text += " " + row_number(link_value(row, r, i));
  }
  emit_row(text);
}

}  // namespace

void write_curvature_rows(int s) {
  const surface_record& r = surface_array[s];
  switch (r.curvature_kind) {
    case 0: radius_row(r); break;
    case 1:
    case 2: write_link_row(*curvature_link_row(r), r, s); break;
    case 6: emit_row(row_text("%s  %s", "RDF ", row_number(radius_of(r)).c_str())); break;
    case 7: emit_row(row_text("%s  %s", "RTF ", row_number(radius_of(r)).c_str())); break;
    default:
      // A solve writes the curvature it yields now, then the solve.
      if (const link_row* row = curvature_link_row(r)) {
        radius_row(r);
        write_link_row(*row, r, s);
      }
      break;
  }
}

void write_thickness_rows(int s) {
  const surface_record& r = surface_array[s];
  // Inside a non-sequential group the surfaces have no thickness of their own.
  if (r.group_kind == 1 && r.group_role == 2) return;
  switch (r.thickness_kind) {
    case 0: thickness_row(r); break;
    case 1:
    case 2:
    case 3:
    case 4: write_link_row(*thickness_link_row(r), r, s); break;
    case 8: emit_row(row_text("%s  %s", "THF ", row_number(r.TH).c_str())); break;
    default:
      // A solve writes the thickness it yields now, then the solve.
      if (const link_row* row = thickness_link_row(r)) {
        thickness_row(r);
        write_link_row(*row, r, s);
      }
      break;
  }
}
