// The element-drawing rows: the lens-wide defaults once among the system rows, and a
// surface's record among its own rows, so that reading the file runs them on that surface.
// A side's optional rows are left out where they hold the defaults a new record starts from.
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

namespace {

void write_side_rows(int side, const element_surface_part& p) {
  const element_defaults_record& d = element_defaults;
  const auto n = [](double x) { return row_number(x); };
  emit_row(row_text("ELMSF1 %d %s %s %s %d 1", side, n(p.chamfer_least).c_str(), n(p.chamfer_greatest).c_str(),
                    n(p.imperfection_grade).c_str(), p.imperfection_count));
  if (differs(p.edge_chip, d.lengths[2]) || differs(p.rmst, d.lengths[3]) || differs(p.rmsi, d.lengths[4]) ||
      differs(p.rmsa, d.lengths[5]) || differs(p.symmetric_irregularity, 0.0))
    emit_row(row_text("ELMSF2 %d %s %s %s %s %s", side, n(p.edge_chip).c_str(), n(p.symmetric_irregularity).c_str(),
                      n(p.rmst).c_str(), n(p.rmsi).c_str(), n(p.rmsa).c_str()));
  if (differs(p.long_scratch_grade, d.lengths[1]) || differs(p.coating_grade, d.lengths[0]) ||
      p.long_scratch_count != d.counts[3] || p.coating_count != d.counts[2] || p.polish_grade != d.flags[0] ||
      p.texture_value_index != d.flags[2] || p.texture_number_1 != d.counts[4] || p.texture_number_2 != d.counts[5])
    emit_row(row_text("ELMSF3 %d %s %s %d %d %d %d %d %d", side, n(p.long_scratch_grade).c_str(),
                      n(p.coating_grade).c_str(), p.long_scratch_count, p.coating_count, p.polish_grade,
                      p.texture_value_index, p.texture_number_1, p.texture_number_2));
  if (p.coating != d.coating || p.laser_damage != d.laser_damage)
    emit_row(row_text("ELMSF4 %d ", side) + ccl_quoted_text(p.coating) + " " + ccl_quoted_text(p.laser_damage));
}

}  // namespace

void write_element_default_rows() {
  const element_defaults_record& d = element_defaults;
  if (!d.set) return;
  std::string row = "ELMDF1";
  for (const double x : d.lengths) row += " " + row_number(x);
  emit_row(row);
  emit_row(row_text("ELMDF2 %d %d %d %d %d %d %d %d %d", d.counts[0], d.counts[1], d.counts[2], d.counts[3],
                    d.counts[4], d.counts[5], d.flags[0], d.flags[1], d.flags[2]));
  if (!d.coating.empty() || !d.laser_damage.empty())
    emit_row("ELMDF3 " + ccl_quoted_text(d.coating) + " " + ccl_quoted_text(d.laser_damage));
}

void write_element_rows(int s) {
  const element_drawing_record* r = surface_array[s].element_record;
  if (!r) return;
  if (!r->title.empty() || !r->part_number.empty() || !r->date.empty() || r->datum_axis != 0)
    emit_row("ELMTTL " + ccl_quoted_text(r->title) + " " + ccl_quoted_text(r->part_number) + " " +
             ccl_quoted_text(r->date) + row_text(" %d", r->datum_axis));
  std::string row = row_text(
      "ELMMED %s %s %s %d %d %d %d %d %d %d", row_number(r->diameter).c_str(), row_number(r->tolerance_plus).c_str(),
      row_number(r->bubble_grade).c_str(), r->bubble_count, r->stress_birefringence, r->edge_texture_number_1,
      r->edge_texture_number_2, r->inhomogeneity_class, r->striae_class, r->edge_texture_value_index);
  if (differs(r->tolerance_minus, r->tolerance_plus)) row += " " + row_number(r->tolerance_minus);
  emit_row(row);
  write_side_rows(1, r->parts[0]);
  write_side_rows(2, r->parts[1]);
}
