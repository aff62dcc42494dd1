// A surface's decentre and tilt: its pickup, or its order, global reference and values; then
// the bend and the return switches.
#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

void write_decenter_rows(int s) {
  const surface_record& r = surface_array[s];
  const decentre_tilt_record& d = *r.coordinate_record;
  if (d.pickup_kind != 0) {
    emit_row(row_text("%s %d", d.pickup_kind > 0 ? "PK  TD " : "PK  TDM ", d.ref_surface - s));
  } else {
    emit_row(row_text("%s %d", "DT  ", d.DT));
    if (r.global_ref_record) {
      const int reference = r.global_ref_record->ref_surface;
      emit_row(row_text("%s %d", "GC  ", reference > 0 ? reference - s : reference));
    }
    const struct {
      const char* keyword;
      double value;
    } values[] = {{"DCX ", d.DCX}, {"DCY ", d.DCY}, {"DCZ ", d.DCZ}, {"TLA ", d.TLA}, {"TLB ", d.TLB},
                  {"TLC ", d.TLC}, {"TOX ", d.TOX}, {"TOY ", d.TOY}, {"TOZ ", d.TOZ}};
    for (const auto& v : values)
      if (differs(v.value, 0.0)) emit_value_row(v.keyword, v.value);
  }
  if (r.BEN) emit_row("BEN");
  if (d.BCR) emit_row("BCR");
}
