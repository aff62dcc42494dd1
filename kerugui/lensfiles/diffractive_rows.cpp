// A surface's diffractive data: its pickup, or its kind with the number its size gives, the
// order, the design wavelength, the coefficients and, for zone plates, their switches.
#include <cmath>
#include <string>

#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_rows.h"

void write_diffractive_rows(int s) {
  const surface_record& r = surface_array[s];
  const diffractive_record& d = *r.diffractive_record;
  if (d.doe_pickup_source >= 1) {
    emit_row(row_text("%s %d", "PK  DFC ", d.doe_pickup_source - s));
    emit_row(row_text("%s %d", "DOR ", r.DOR));
    return;
  }
  static const char* const kinds[] = {"DOE DFR ", "DOE DFX ", "DOE DRA ", "DOE DXA ", "ZOE ZRR ", "ZOE ZRX "};
  const bool known = d.doe_kind <= 5;
  if (known) emit_row(row_text("%s %d", kinds[d.doe_kind], diffractive_size_number(d)));
  emit_row(row_text("%s %d", "DOR ", r.DOR));
  if (differs(d.DWV, 0.0)) emit_value_row("DWV ", d.DWV);
  if (!known) return;
  const bool zone_plate = d.doe_kind >= 4;
  if (zone_plate) {
    if (d.doe_option) emit_row("ZRT On");
    if (!d.use_design_wavelength) emit_row("ZRW Off");
  }
  for (int i = 0; i < d.nominal_count; ++i) {
    if (!(std::fabs(d.nominal[i]) > 1e-300)) continue;
    emit_row(row_text(zone_plate ? "ZR%d" : "DF%d", i) + "  " + row_number(d.nominal[i]));
  }
}
