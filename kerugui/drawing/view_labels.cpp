// The rotation through which every lens drawing looks at the lens, and the label block
// across the top of the window: title, first-order numbers of a plain system, units and
// designer.

#include <cmath>
#include <string>

#include "drawing/drawing_state.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "base/base.h"
#include "textout/textout.h"

double lens_view_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

namespace {

constexpr double radians_per_degree = 0.017453292519943295;
constexpr int msg_section_title = -2205, msg_plan_title = -2206, msg_units = -2219;
constexpr int msg_focal_numbers = -2223, msg_afocal_numbers = -2224;

double exact_zero(double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; }

bool plain_surface(const surface_record& s) {
  if (s.toric_axis != 0 || s.GSP != 0 || s.FRN || s.ASI) return false;
  if (s.asphere_record && s.asphere_record->asphere_kind > 1) return false;
  if (s.diffractive_record && s.diffractive_record->doe_kind != 0 && s.diffractive_record->doe_kind != 4) return false;
  if (s.coordinate_record || s.extra_record) return false;
  if (s.grin_record) {
    static constexpr int plain_kinds[] = {1, 2, 3, 8, 9, 10, 11, 13};
    bool listed = false;
    for (const int k : plain_kinds) listed = listed || s.grin_record->kind == k;
    if (!listed) return false;
  }
  if (const hologram_record* h = s.hologram_record; h && (h->HWV != 0 || h->HX1 != 0 || h->HX2 != 0 || h->HY1 != 0))
    return false;
  if (s.group_kind == 1) return false;
  return !s.table_data && !s.aux_record && !s.further_pointers[1] && !s.aux_record2;
}

bool plain_system() {
  for (int s = 1; s < image_surface; ++s)
    if (!plain_surface(surface_array[s])) return false;
  if (drawing.last_surface < image_surface - 1) return false;
  if (drawing.first_surface > 1 && image_surface >= 2 &&
      std::fabs(index_after(0, current_wavelength) / index_after(1, current_wavelength) - 1) > 1e-40)
    return false;
  return true;
}

// +1, negated at every mirror met in ray order from surface 1 to the one before the image.
int mirror_sign() {
  int sign = 1;
  for (int s = 1; s < image_surface && s > 0;) {
    if (reflects(s)) sign = -sign;
    const int next = surface_array[s].SKP;
    s = next > s ? next : s + 1;
  }
  return sign;
}

void set_unit_user_window() {
  gfx_view_rect unit{0, 1, 0, 1, 0};
  gfx_window(1, 0, unit);
}

std::string message_text(int number, message_args args) { return format_message(sink::msg_text(number), args); }

// A centred label at the current point, at most `size` and no wider than `cell` of the
// window's width; rather than shrink, it takes the block's second line after its first gap
// of three blanks.
void label_in_cell(const std::string& text, double size, double cell) {
  gfx_text_font(4, 0);
  if (size != 1.0) gfx_text_size(size, 0, 0);
  text_out_in_cell(text, cell, "   ");
}

}  // namespace

void build_lens_view_matrix() {
  const double e = static_cast<double>(drawing.view_elevation % 360) * radians_per_degree;
  const double a = static_cast<double>(drawing.view_azimuth % 360) * radians_per_degree;
  const double se = exact_zero(std::sin(e)), ce = exact_zero(std::cos(e));
  const double sa = exact_zero(std::sin(a)), ca = exact_zero(std::cos(a));
  const double m[9] = {ca, 0, -sa, -se * sa, ce, -se * ca, ce * sa, se, ce * ca};
  for (int k = 0; k < 9; ++k) lens_view_matrix[k] = m[k] + 0.0;
}

point3 apply_lens_view(const point3& p) {
  const double* m = lens_view_matrix;
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
          m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

const char* lens_unit_name(double unit_mm) {
  struct unit {
    double mm;
    const char* name;
  };
  static constexpr unit units[] = {{1, "MM"}, {10, "CM"}, {25.4, "IN"}, {1000, "M"}, {0.001, "UM"}};
  for (const unit& u : units)
    if (std::fabs(unit_mm - u.mm) < 1e-40) return u.name;
  return "UNK";
}

label_numbers lens_label_numbers() {
  label_numbers out;
  if (!plain_system()) return out;
  out.sign = mirror_sign();
  const double n_obj = index_after(0, 0);
  const double obh = object_height;
  if (afocal_mode) {
    out.kind = 2;
    const double x = surface_array[0].TH + entrance_pupil_distance;
    const double q = std::fabs(x) < 1e-40 ? -obh * 1e40 : n_obj * (-obh / x);
    out.first = std::fabs(q) < 1e-40 ? out.sign * field_slope * 1e40 : out.sign * field_slope / q;
    return out;
  }
  out.kind = 1;
  const double p = entrance_pupil_radius;
  const double t = field_slope * p + axial_ray_slope * obh;
  out.first = std::fabs(t) < 1e-40 ? -(obh * p) * 1e40 : -(obh * p) / t;
  const double g = std::fabs(surface_array[0].TH) > infinite_object ? 0.0 : object_na / n_obj;
  const double n_image = index_after(image_surface - 1, 0);
  out.second = 1 - g * g < 0 ? 0.0 : std::fabs(n_image * axial_ray_slope * std::sqrt(1 - g * g));
  return out;
}

void draw_lens_labels() {
  const label_numbers numbers = lens_label_numbers();
  const double fraction = drawing.viewport_fraction;
  shrink_viewport(false);
  set_unit_user_window();
  gfx_fill_viewport();
  gfx_move(0, fraction);
  gfx_draw(1, fraction);
  gfx_move(0.75, 1);
  gfx_draw(0.75, fraction);
  gfx_move(0.375, 0.95);
  std::string title = lens_title;
  if (current_configuration >= 2) title += " - CFG " + std::to_string(current_configuration);
  if (numbers.kind != 0 && drawing.view_kind == 1) title += " - PLAN VIEW";
  const auto number = [](double v) { return sink::format_number(v, 7, 0); };
  std::string text;
  if (numbers.kind == 0) text = message_text(drawing.view_kind == 1 ? msg_plan_title : msg_section_title, {title});
  else if (numbers.kind == 2) text = message_text(msg_afocal_numbers, {title, number(numbers.first)});
  else text = message_text(msg_focal_numbers, {title, number(numbers.first), number(numbers.second)});
  // Each text keeps to its cell: a long title or designer's name is drawn smaller.
  label_in_cell(text, title.size() >= 48 ? 0.9 : 1.0, 0.72);
  gfx_move(0.875, 0.95);
  label_in_cell(message_text(msg_units, {lens_unit_name(lens_unit_mm), lens_designer}), 1.0, 0.24);
  shrink_viewport(true);
}
