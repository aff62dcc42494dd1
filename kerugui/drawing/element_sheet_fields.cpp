// The fields of the element-drawing sheets: where each field code keeps its value in the
// record, a surface part or the lens-wide defaults, its text, and storing what was entered.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/base.h"
#include "lens/lens.h"
#include "drawing/element_sheets.h"
#include "textout/textout.h"

namespace {

// One field's storage: exactly one pointer is set. Counts and classes carry the greatest
// value they hold, texts their width.
struct field_place {
  double* real = nullptr;
  std::int16_t* count = nullptr;
  std::int8_t* small = nullptr;
  std::string* text = nullptr;
  int greatest = 0;
  bool digit = false;  // a polish grade: 0 none, else the digit character of the grade
  std::size_t width = 0;
};

constexpr int int16_greatest = 32767, int8_greatest = 127, index_greatest = 5, datum_greatest = 3;

field_place real(double& v) { return {.real = &v}; }
field_place count(std::int16_t& v) { return {.count = &v, .greatest = int16_greatest}; }
field_place small(std::int8_t& v, int greatest) { return {.small = &v, .greatest = greatest}; }
// Character types may alias: the part keeps its grade as a char, the defaults as a byte.
field_place digit(std::int8_t& v) { return {.small = &v, .greatest = 9, .digit = true}; }
field_place digit(char& v) { return digit(reinterpret_cast<std::int8_t&>(v)); }
field_place text(std::string& v, std::size_t width) { return {.text = &v, .width = width}; }

field_place record_place(int code, element_drawing_record& r) {
  switch (code) {
    case 1: return text(r.date, element_date_width);
    case 2: return text(r.title, element_title_width);
    case 3: return text(r.part_number, element_part_number_width);
    case 4: return real(r.diameter);
    case 5: return real(r.tolerance_plus);
    case 6: return count(r.stress_birefringence);
    case 7: return count(r.bubble_count);
    case 8: return real(r.bubble_grade);
    case 9: return small(r.inhomogeneity_class, int8_greatest);
    case 10: return small(r.striae_class, int8_greatest);
    case 14: return small(r.edge_texture_value_index, index_greatest);
    case 15: return count(r.edge_texture_number_1);
    case 16: return count(r.edge_texture_number_2);
    case 18: return real(r.tolerance_minus);
    case 20: return small(r.datum_axis, datum_greatest);
    default: return {};
  }
}

field_place part_place(int code, element_surface_part& p) {
  switch (code) {
    case 21: return real(p.chamfer_least);
    case 22: return real(p.chamfer_greatest);
    case 24: return digit(p.polish_grade);
    case 25: return small(p.texture_value_index, index_greatest);
    case 26: return count(p.texture_number_1);
    case 27: return count(p.texture_number_2);
    case 28: return text(p.coating, element_coating_width);
    case 29: return text(p.laser_damage, element_laser_width);
    case 30: return real(p.symmetric_irregularity);
    case 31: return real(p.rmst);
    case 32: return real(p.rmsi);
    case 33: return real(p.rmsa);
    case 34: return count(p.imperfection_count);
    case 35: return real(p.imperfection_grade);
    case 36: return count(p.coating_count);
    case 37: return real(p.coating_grade);
    case 38: return count(p.long_scratch_count);
    case 39: return real(p.long_scratch_grade);
    case 40: return real(p.edge_chip);
    default: return {};
  }
}

field_place defaults_place(int code) {
  element_defaults_record& d = element_defaults;
  switch (code) {
    case 14: return small(d.flags[1], index_greatest);
    case 15: return count(d.counts[0]);
    case 16: return count(d.counts[1]);
    case 24: return digit(d.flags[0]);
    case 25: return small(d.flags[2], index_greatest);
    case 26: return count(d.counts[4]);
    case 27: return count(d.counts[5]);
    case 28: return text(d.coating, default_coating_width);
    case 29: return text(d.laser_damage, default_laser_width);
    case 31: return real(d.lengths[3]);
    case 32: return real(d.lengths[4]);
    case 33: return real(d.lengths[5]);
    case 36: return count(d.counts[2]);
    case 37: return real(d.lengths[0]);
    case 38: return count(d.counts[3]);
    case 39: return real(d.lengths[1]);
    case 40: return real(d.lengths[2]);
    default: return {};
  }
}

field_place place_of(int code, element_drawing_record* r, element_surface_part* p) {
  if (r) return record_place(code, *r);
  if (p) return part_place(code, *p);
  return defaults_place(code);
}

// The grade numbers of ISO 10110 in the order of their choice list.
constexpr double grades[] = {0.004, 0.006, 0.010, 0.016, 0.025, 0.040, 0.063, 0.10,
                             0.16,  0.25,  0.40,  0.63,  1.0,   1.6,   2.5,   4.0};
constexpr int grade_count = sizeof grades / sizeof grades[0];

}  // namespace

double grade_of_choice(int choice) { return choice >= 0 && choice < grade_count ? grades[choice] : 0.0; }

int choice_of_grade(double grade) {
  for (int k = 0; k < grade_count; ++k)
    if (std::fabs(grades[k] - grade) < 1e-9) return k;
  return -1;
}

std::string element_field_text(int code, const element_drawing_record* r, const element_surface_part* p) {
  const field_place f = place_of(code, const_cast<element_drawing_record*>(r), const_cast<element_surface_part*>(p));
  if (f.real) return format_number(*f.real, 2, 0);
  if (f.count) return std::to_string(*f.count);
  if (f.small && f.digit) return *f.small ? std::string(1, static_cast<char>(*f.small)) : std::string();
  if (f.small) return std::to_string(*f.small);
  if (f.text) return *f.text;
  return {};
}

int store_element_field(const cell_event_record& event, element_drawing_record* r, element_surface_part* p) {
  const bool is_number = event.value_type == 1 || event.value_type == 2;
  const double value = event.value_type == 2 ? event.value.d : event.value.i;
  if (is_number && value < 0) return msg_negative;
  const field_place f = place_of(event.field_code, r, p);
  if (f.text) {
    const char* typed = event.value_type == 3 && event.value.p ? static_cast<const char*>(event.value.p) : "";
    *f.text = std::string(typed).substr(0, f.width);
    return 0;
  }
  if (!is_number) return 0;
  if (f.real) {
    *f.real = value;
    return 0;
  }
  // Whole values only go into counts and classes, and only while they fit.
  if (value != std::floor(value) || value > f.greatest) return msg_beyond_field;
  if (f.count) *f.count = static_cast<std::int16_t>(value);
  else if (f.small && f.digit) *f.small = static_cast<std::int8_t>(value == 0 ? 0 : '0' + value);
  else if (f.small) *f.small = static_cast<std::int8_t>(value);
  return 0;
}
