// Curvature and thickness rows: the value, a pickup from another surface, or a solve with
// the value it yields now. Pickup sources are written relative to the surface.
#include "lens/lens.h"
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

}  // namespace

void write_pickup_row(const char* keyword, int source, double offset, double factor, int s) {
  emit_row(row_text("PK %s %d %s %s", keyword, source - s, row_number(offset).c_str(), factor_text(factor).c_str()));
}

void write_curvature_rows(int s) {
  const surface_record& r = surface_array[s];
  const auto solve = [&](const char* keyword) {
    radius_row(r);
    emit_value_row(keyword, r.curvature_value);
  };
  switch (r.curvature_kind) {
    case 0: radius_row(r); break;
    case 1: write_pickup_row("CV  ", r.curvature_source, r.curvature_value, r.curvature_factor, s); break;
    case 2: write_pickup_row("CVM ", r.curvature_source, r.curvature_value, r.curvature_factor, s); break;
    case 3: solve("PU  "); break;
    case 4: solve("PUC "); break;
    case 6: emit_row(row_text("%s  %s", "RDF ", row_number(radius_of(r)).c_str())); break;
    case 7: emit_row(row_text("%s  %s", "RTF ", row_number(radius_of(r)).c_str())); break;
    case 8: solve("PI  "); break;
    case 9: solve("PIC "); break;
    case 10:
      radius_row(r);
      emit_row("AL");
      break;
    case 11:
      radius_row(r);
      emit_row("ALC");
      break;
    default: break;
  }
}

void write_thickness_rows(int s) {
  const surface_record& r = surface_array[s];
  // Inside a non-sequential group the surfaces have no thickness of their own.
  if (r.group_kind == 1 && r.group_role == 2) return;
  const auto solve = [&](const char* keyword) {
    thickness_row(r);
    emit_value_row(keyword, r.thickness_value);
  };
  const auto ln_pickup = [&](const char* keyword) {
    if (r.thickness_source2 != 0) {
      emit_row(row_text("PK %s %d %d %s %s", keyword, r.thickness_source - s, r.thickness_source2 - s,
                        row_number(r.thickness_value).c_str(), factor_text(r.thickness_factor).c_str()));
    } else {
      write_pickup_row(keyword, r.thickness_source, r.thickness_value, r.thickness_factor, s);
    }
  };
  switch (r.thickness_kind) {
    case 0: thickness_row(r); break;
    case 1: write_pickup_row("TH  ", r.thickness_source, r.thickness_value, r.thickness_factor, s); break;
    case 2: write_pickup_row("THM ", r.thickness_source, r.thickness_value, r.thickness_factor, s); break;
    case 3: ln_pickup("LN  "); break;
    case 4: ln_pickup("LNM "); break;
    case 5: solve("PY  "); break;
    case 6: solve("PYC "); break;
    case 8: emit_row(row_text("%s  %s", "THF ", row_number(r.TH).c_str())); break;
    case 9:
      thickness_row(r);
      emit_row(
          row_text("%s %s %s", "ET  ", row_number(r.thickness_value).c_str(), row_number(r.edge_thickness).c_str()));
      break;
    default: break;
  }
}
