// Aspheric surfaces of every kind but the standard terms: the kind and its size, the named
// values of the cone kinds and the standard set, and the non-zero coefficients by name.
#include <cmath>
#include <string>

#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_rows.h"

void write_asphere_rows(int s) {
  const surface_record& r = surface_array[s];
  if (r.curvature_kind == 1 || r.curvature_kind == 2) return;
  const asphere_record& a = *r.asphere_record;
  const int kind = a.asphere_kind;
  if (const char* word = asphere_kind_word(kind)) emit_row(row_text("ASP %s  %d", word, asphere_size_number(a)));
  else if (kind == asphere_special) emit_row(row_text("ASP %d  %d", kind, asphere_size_number(a)));
  else return;
  const auto named_row = [&](const char* keyword, int i) {
    const double value = i < a.nominal_count ? a.nominal[i] : 0.0;
    if (differs(value, 0.0)) emit_value_row(keyword, value);
  };
  if (kind == asphere_symmetric_cone) named_row("CNS", 0);
  if (kind == asphere_asymmetric_cone) {
    named_row("CNS", 0);
    named_row("CNY", 2);
    named_row("CNX", 1);
  }
  if (kind == asphere_special && a.base_kind == 0 && a.nominal_count > 5) {
    static const char* const keywords[] = {"AD  ", "AE  ", "AF  ", "AG  "};
    for (int i = 0; i < 4; ++i) named_row(keywords[i], 2 + i);
  }
  for (int i = 0; i < a.nominal_count; ++i) {
    if (!(std::fabs(a.nominal[i]) > 1e-300)) continue;
    const std::string name = asphere_coefficient_name(a, i);
    if (!name.empty()) emit_row(name + "  " + row_number(a.nominal[i]));
  }
}
