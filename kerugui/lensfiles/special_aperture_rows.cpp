// The special apertures of a surface: their count, then for each entry its group and either
// the entry it is picked up from or its shape values, shape and action.
#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

void write_special_aperture_rows(int s) {
  const surface_record& r = surface_array[s];
  emit_row(row_text("%s %d", "APN ", r.special_aperture_count));
  for (int e = 0; e < r.special_aperture_count; ++e) {
    const special_aperture& a = r.special_apertures[e];
    if (a.sa_group != 0) emit_row(row_text("AGN %d %d", e, a.sa_group));
    if (a.sa_source >= 1) {
      emit_row(row_text("APK %d %d %d", e, a.sa_source - s, a.sa_source_index));
      continue;
    }
    const auto value_row = [](const std::string& name, double value) {
      if (differs(value, 0.0)) emit_row(name + " " + row_number(value));
    };
    if (a.sa_kind == 1 || a.sa_kind == 2) {
      value_row(row_text("AY1 %d", e), a.sa_y[0]);
      value_row(row_text("AY2 %d", e), a.sa_y[1]);
      value_row(row_text("AX1 %d", e), a.sa_x[0]);
      value_row(row_text("AX2 %d", e), a.sa_x[1]);
      value_row(row_text("AAN %d", e), a.sa_rotation);
    } else {
      const int vertices = a.sa_kind == 4 ? 4 : 3;
      for (int k = 0; k < vertices; ++k) {
        value_row(row_text("AVX%d %d", k + 1, e), a.sa_x[k]);
        value_row(row_text("AVY%d %d", k + 1, e), a.sa_y[k]);
      }
    }
    emit_row(row_text("ATP %d %d", e, a.sa_kind));
    emit_row(row_text("AAC %d %d", e, a.sa_option));
  }
}
