// The element-drawing commands: lens-wide defaults (ELMDF1-3), the record lines of a surface
// (ELMTTL, ELMMED, ELMSF1-4), which are also how lens files restore them, deleting every
// record, and the choice list of the surfaces that may carry a drawing.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include <cstdlib>
#include "drawing/element_drawings.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int msg_no_surface = -937, msg_delete_all = -938;
constexpr int descriptor_surface_choice = 771;

// An integer argument checked against the field it goes into: negative values and values
// the field cannot hold are refused instead of wrapped.
struct int_field {
  int argument, greatest;
};
constexpr int int16_greatest = 32767, int8_greatest = 127;

int refuse_out_of_range(std::initializer_list<int_field> fields) {
  for (const int_field& f : fields) {
    const double value = argument_double(f.argument);
    if (value < 0) return msg_negative;
    if (value > f.greatest) return msg_beyond_field;
  }
  return 0;
}

// A polish grade is 0 (none) or a digit character.
int refuse_polish_grade(int argument) {
  const int value = argument_int(argument);
  if (value < 0) return msg_negative;
  return value == 0 || (value >= '0' && value <= '9') ? 0 : msg_beyond_field;
}

std::string text_argument(int i, std::size_t width) { return text_of(builtin_argument(i)).substr(0, width); }

std::int16_t int16_argument(int i) { return static_cast<std::int16_t>(argument_int(i)); }
std::int8_t int8_argument(int i) { return static_cast<std::int8_t>(argument_int(i)); }

int element_drawing_defaults() {
  element_defaults_record& d = element_defaults;
  switch (ccl_command) {
    case 598:
      for (int i = 0; i < 6; ++i) d.lengths[i] = argument_double(i);
      break;
    case 599: {
      if (const int refusal = refuse_out_of_range({{0, int16_greatest},
                                                   {1, int16_greatest},
                                                   {2, int16_greatest},
                                                   {3, int16_greatest},
                                                   {4, int16_greatest},
                                                   {5, int16_greatest},
                                                   {7, 5},
                                                   {8, 5}}))
        return refusal;
      if (const int refusal = refuse_polish_grade(6)) return refusal;
      for (int i = 0; i < 6; ++i) d.counts[i] = int16_argument(i);
      for (int i = 0; i < 3; ++i) d.flags[i] = int8_argument(6 + i);
      break;
    }
    case 600:
      d.coating = text_argument(0, default_coating_width);
      d.laser_damage = text_argument(1, default_laser_width);
      break;
    default: return 0;
  }
  d.set = 1;
  return 0;
}

// The arguments of a record line that must fit their fields, checked before anything changes.
int refuse_record_line() {
  switch (ccl_command) {
    case 601: return refuse_out_of_range({{3, 3}});
    case 602:
      return refuse_out_of_range({{3, int16_greatest},
                                  {4, int16_greatest},
                                  {5, int16_greatest},
                                  {6, int16_greatest},
                                  {7, int8_greatest},
                                  {8, int8_greatest},
                                  {9, 5}});
    case 603: return refuse_out_of_range({{4, int16_greatest}});
    case 605:
      if (const int refusal = refuse_out_of_range(
              {{3, int16_greatest}, {4, int16_greatest}, {6, 5}, {7, int16_greatest}, {8, int16_greatest}}))
        return refusal;
      return refuse_polish_grade(5);
    default: return 0;
  }
}

void apply_side_line(element_drawing_record& r) {
  const int side = argument_int(0);
  if (side != 1 && side != 2) return;
  element_surface_part& p = r.parts[side - 1];
  switch (ccl_command) {
    case 603: {
      const double a = argument_double(1), b = argument_double(2);
      // Form 0 with a positive deviation: a nominal width and its deviation.
      if (argument_int(5) == 0 && b > 0) p.chamfer_least = a - b, p.chamfer_greatest = a + b;
      else p.chamfer_least = a, p.chamfer_greatest = b;
      p.imperfection_grade = argument_double(3);
      p.imperfection_count = int16_argument(4);
      break;
    }
    case 604:
      p.edge_chip = argument_double(1);
      p.symmetric_irregularity = argument_double(2);
      p.rmst = argument_double(3);
      p.rmsi = argument_double(4);
      p.rmsa = argument_double(5);
      break;
    case 605:
      p.long_scratch_grade = argument_double(1);
      p.coating_grade = argument_double(2);
      p.long_scratch_count = int16_argument(3);
      p.coating_count = int16_argument(4);
      p.polish_grade = static_cast<char>(argument_int(5));
      p.texture_value_index = int8_argument(6);
      p.texture_number_1 = int16_argument(7);
      p.texture_number_2 = int16_argument(8);
      break;
    case 606:
      p.coating = text_argument(1, element_coating_width);
      p.laser_damage = text_argument(2, element_laser_width);
      break;
    default: break;
  }
}

int element_drawing_create() {
  if (const int refusal = refuse_record_line()) return refusal;
  if (current_surface < 0 || current_surface >= surface_capacity) return 0;
  element_drawing_record*& slot = surface_array[current_surface].element_record;
  if (!slot && !(slot = new_element_record())) return msg_special_data_no_memory;
  element_drawing_record& r = *slot;
  switch (ccl_command) {
    case 601:
      r.title = text_argument(0, element_title_width);
      r.part_number = text_argument(1, element_part_number_width);
      r.date = text_argument(2, element_date_width);
      r.datum_axis = int8_argument(3);
      break;
    case 602: {
      r.diameter = argument_double(0);
      r.tolerance_plus = argument_double(1);
      r.bubble_grade = argument_double(2);
      r.bubble_count = int16_argument(3);
      r.stress_birefringence = int16_argument(4);
      r.edge_texture_number_1 = int16_argument(5);
      r.edge_texture_number_2 = int16_argument(6);
      r.inhomogeneity_class = int8_argument(7);
      r.striae_class = int8_argument(8);
      r.edge_texture_value_index = int8_argument(9);
      const ccl_value* minus = builtin_argument(10);
      const bool given = minus && typed_in_call(minus) && argument_double(10) >= 0;
      r.tolerance_minus = given ? argument_double(10) : r.tolerance_plus;
      break;
    }
    default: apply_side_line(r); break;
  }
  return 0;
}

int element_drawing_delete_all() {
  if (msg_confirm_loss(msg_delete_all) != 0) return 0;
  element_drawing_prune(1);
  return 0;
}

// Texts of the choice items; they stay until the next fill, as the list points into them.
std::vector<std::string> choice_texts;

int element_drawing_surface_choices() {
  choice_texts.clear();
  ccl_list_count = 0;
  const int last = image_surface - 1;
  if (last <= 0) return msg_no_surface;
  choice_texts.reserve(static_cast<std::size_t>(last));
  for (int k = 1; k <= last && ccl_list_count < ccl_list_capacity; ++k) {
    if (!element_drawing_allowed(k)) continue;
    const char* text = choice_texts.emplace_back(std::to_string(k)).c_str();
    ccl_list[ccl_list_count++] = {text, text, 0};
  }
  if (ccl_list_count == 0) return msg_no_surface;
  ccl_value first{};
  first.type = ccl_type_int;
  first.value.i = std::atoi(ccl_list[0].text);
  return ccl_select_argument_choice(descriptor_surface_choice, first);
}

}  // namespace

void register_element_builtins() {
  ccl_builtin_table[71] = &element_drawing_surface_choices;
  ccl_builtin_table[157] = &element_drawing_delete_all;
  ccl_builtin_table[161] = &element_drawing_defaults;
  ccl_builtin_table[162] = &element_drawing_create;
  register_element_editor();
}
