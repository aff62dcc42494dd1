// The gradient-index medium behind a surface: its kind, its step, and the coefficients its
// kind holds, per wavelength slot or per power.
#include <algorithm>

#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

namespace {

constexpr int kind_grid = 11, kind_user_profile = 12, kind_rational = 13;
constexpr double default_reference_wavelength = 0.58756;

void coefficient_row(const std::string& name, double value) {
  if (differs(value, 0.0)) emit_row(name + " " + row_number(value));
}

// "NR1 WV1 " .. per slot, the rows first to last of the per-wavelength block; the loop runs
// over every slot the record holds, in use or not.
void wavelength_rows(const grin_record& g, const char* prefix, int first, int count) {
  const int slots = std::max<int>(pref_int(pref_max_wavelengths), wavelength_capacity);
  for (int w = 1; w <= slots; ++w)
    for (int k = 0; k < count; ++k)
      if (g.coefficients[first + k])
        coefficient_row(row_text("%s%d WV%d ", prefix, k + 1, w), g.coefficients[first + k][w - 1]);
}

void term_rows(const grin_record& g, const char* names, int row, int terms) {
  for (int k = 0; k < 3; ++k)
    for (int j = 1; j <= terms; ++j)
      if (g.coefficients[row + k])
        coefficient_row(row_text("%s%c%d ", names, 'A' + k, j), g.coefficients[row + k][j - 1]);
}

}  // namespace

void write_gradient_rows(int s) {
  const grin_record& g = *surface_array[s].grin_record;
  static const char* const kinds[] = {"GDT ARG", "GDT WOD", "GDT AEG", "GDT SPH", "GDT MXF", "GDT LBG", "GDT USR",
                                      "GDT SNS", "GDT TAP", "GDT SEL", "GDT GRD", "GDT UGR", "GDT GRM"};
  if (g.kind < 1 || g.kind > 13) return;
  if (g.kind == kind_user_profile) emit_row(row_text("%s  %d", kinds[g.kind - 1], g.coefficient_count));
  else emit_row(kinds[g.kind - 1]);
  if (differs(g.step, 0.0)) emit_value_row("DTH ", g.step);
  switch (g.kind) {
    case 1:
    case 3:
    case 8:
    case 9:
      wavelength_rows(g, "NZ", 4, 4);
      wavelength_rows(g, "NR", 0, 4);
      return;
    case 4:
    case 10: wavelength_rows(g, "NR", 0, 4); return;
    case 2:
    case 5:
    case 6: wavelength_rows(g, "NR", 0, 1); return;
    case kind_grid:
    case kind_rational: break;
    default: return;
  }
  if (differs(g.reference_wavelength, default_reference_wavelength)) emit_value_row("GWV ", g.reference_wavelength);
  if (differs(g.axial_scale, 0.0)) emit_value_row("GMZ ", g.axial_scale);
  if (differs(g.axial_offset, 0.0)) emit_value_row("GOZ ", g.axial_offset);
  const double* b = g.polynomial;
  if (!b) return;
  if (g.kind == kind_grid) {
    for (int i = 0; i < 12; ++i) coefficient_row(row_text("GNZ%d ", i), b[16 + i]);
    for (int i = 1; i <= 4; ++i) {
      coefficient_row(row_text("GRA%d ", i), b[i - 1]);
      coefficient_row(row_text("GRB%d ", i), b[i + 3]);
      coefficient_row(row_text("GRC%d ", i), b[i + 7]);
      coefficient_row(row_text("GRD%d ", i), b[i + 11]);
    }
    return;
  }
  for (int i = 0; i < 12; ++i) coefficient_row(row_text("GNZ%d ", i), b[i]);
  emit_row(row_text("GDS %d %d", g.numerator_terms, g.denominator_terms));
  term_rows(g, "SK", 0, g.numerator_terms);
  term_rows(g, "SL", 3, g.denominator_terms);
}
