// The lens-drawing conditions after the lens block: one DL row for each setting that
// differs from a new lens's, the ray sets in use each with its own rows.
#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

namespace {

struct ray_set_defaults {
  int rays;
  double field_y, pupil_first, pupil_last;
};
// Sets 0 to 2 of a new lens: the axial fan, the 0.7 field set, the full-field fan.
constexpr ray_set_defaults new_lens_sets[] = {{3, 0, -1, 1}, {0, 0.7, 0, 0}, {3, 1, -1, 1}};

void int_row(const char* keyword, int value, int standard) {
  if (value != standard) emit_row(row_text("%s %d", keyword, value));
}

void ray_set_rows(const drawing_ray_set& set, int k) {
  const ray_set_defaults standard = k < 3 ? new_lens_sets[k] : ray_set_defaults{0, 0, 0, 0};
  const auto keyword = [k](const char* name) { return row_text("%s  %d", name, k); };
  if (set.rays != standard.rays) emit_row(row_text("%s %d", keyword("DLNR").c_str(), set.rays));
  const struct {
    const char* name;
    double value, standard;
  } reals[] = {{"DLFP", set.field_y, standard.field_y},
               {"DLXF", set.field_x, 0},
               {"DLMN", set.pupil_first, standard.pupil_first},
               {"DLMX", set.pupil_last, standard.pupil_last},
               {"DLOS", set.pupil_offset, 0}};
  for (const auto& r : reals)
    if (differs(r.value, r.standard)) emit_value_row(keyword(r.name).c_str(), r.value);
  if (set.y_fan != 1) emit_row(keyword("DLYF") + " Off");
  if (set.wavelength != 1) emit_row(row_text("%s %d", keyword("DLWN").c_str(), set.wavelength));
}

}  // namespace

void write_drawing_conditions() {
  if (!drawing_conditions) return;
  const drawing_conditions_record& dc = *drawing_conditions;
  static const char* const leading[] = {"DLID", "DLFD", "DLXS", "DLYS"};
  for (int k = 0; k < 4; ++k)
    if (differs(dc.leading[k], 0.0)) emit_value_row(leading[k], dc.leading[k]);
  int_row("DLFS", dc.after[2], 0);
  int_row("DLLS", dc.after[3], 0);
  static const char* const values[] = {"DLVA", "DLHA", "DLAP", "DLRI", "DLSP", "DLRS", "DLNF"};
  static constexpr int value_defaults[] = {30, 240, 0, 3, 4, 0, 3};
  for (int k = 0; k < 7; ++k) int_row(values[k], dc.values[k], value_defaults[k]);
  for (int k = 0; k < dc.values[6] && k < dc.ray_sets_allocated; ++k) ray_set_rows(dc.ray_sets[k], k);
  int_row("DLCV", dc.after[0], 0);
  int_row("DLAV", dc.after[1], 0);
  if (dc.flags[0] != 0) emit_row("DLAS On");
  if (dc.flags[1] != 1) emit_row("DLHR On");
  int_row("DLPP", dc.after[4], 41);
  static const char* const colours[] = {"DLSR", "DLSG", "DLSB"};
  static constexpr int colour_defaults[] = {175, 185, 250};
  for (int k = 0; k < 3; ++k) int_row(colours[k], dc.more_flags[k], colour_defaults[k]);
}
