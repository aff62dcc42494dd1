// The preferences as the command language reaches them: set, read and the grouped setters
// of graphics and status-bar fields.

#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens_builtins.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preference_bounds.h"
#include "lens/preferences.h"

namespace {

constexpr int slot_set = 87;
constexpr int slot_graphics = 88;
constexpr int slot_show = 90;
constexpr int slot_real = 91;
constexpr int slot_int = 92;
constexpr int slot_bool = 93;
constexpr int slot_status_fields = 104;
constexpr int slot_status_field_pairs = 105;

constexpr int status_set_refused = -400;
constexpr int status_wrong_kind = -414;
constexpr int status_field_count = 16;
constexpr int message_preference_line = -411;
constexpr int message_test_glasses_loaded = -479;
constexpr int list_preference_names = 1067;
constexpr int list_switch_states = 339;

// The element an index, i, j argument set names: [i][j] from arguments 1 and 2 for a
// numeric row with a second dimension, [i] from argument 3 for any other row with a first.
struct element {
  int index, i, j;
};
element chosen_element() {
  const int index = argument_int(0);
  const pref_descriptor& d = pref_descriptors[index];
  const bool numeric = d.kind == pref_kind_int || d.kind == pref_kind_real;
  if (numeric && d.dim2 != 0) return {index, argument_int(1), argument_int(2)};
  if (d.dim1 != 0 && !pref_is_switch(index)) return {index, argument_int(3), 0};
  return {index, 0, 0};
}

bool valid_index(int index) { return index >= 0 && index < pref_count; }

// Storing a switch applies its effect once (a second application told the user twice).
int set_switch(int index, int value) { return set_pref_bool(index, value != 0); }

// Item n of a choice list by its shown name; empty when the list is shorter.
std::string list_item_name(int list, int n) {
  ccl_load_list(list);
  return n >= 0 && n < ccl_list_count && ccl_list[n].name ? ccl_list[n].name : "";
}

// A value the program cannot work with is refused when typed, by every command that sets
// it, not found at the next start.
int refuse_typed_value(int index, double value) {
  return refuse_pref_value(index, list_item_name(list_preference_names, index), value);
}

int pref_cmd_set() {
  if (!valid_index(argument_int(0))) return status_set_refused;
  const element e = chosen_element();
  const byte_t kind = pref_descriptors[e.index].kind;
  if (kind == pref_kind_real || kind == pref_kind_int) {
    const double value = kind == pref_kind_real ? argument_double(4) : argument_int(5);
    if (const int refused = refuse_typed_value(e.index, value)) return refused;
  }
  int status = 0;
  if (pref_is_switch(e.index)) status = set_switch(e.index, argument_int(7));
  else if (pref_is_text(e.index)) status = set_pref_string(e.index, text_of(builtin_argument(6)).c_str(), e.i);
  else if (kind == pref_kind_real) status = set_pref_real(e.index, argument_double(4), e.i, e.j);
  else if (kind == pref_kind_int) status = set_pref_int(e.index, argument_int(5), e.i, e.j);
  else return status_set_refused;
  if (status == 0 && e.index == pref_test_glass_file && test_glass_count > 0) {
    sink::msg_box(message_test_glasses_loaded, pref_string(e.index), test_glass_count);
  }
  if (status == status_prepared || status == 0) return status;
  return status_set_refused;
}

// name[i][j] = value, with an index shown for each dimension the row uses.
int pref_cmd_show() {
  if (!valid_index(argument_int(0))) return 0;
  const element e = chosen_element();
  const pref_descriptor& d = pref_descriptors[e.index];
  const bool numeric = d.kind == pref_kind_int || d.kind == pref_kind_real;
  std::string line = list_item_name(list_preference_names, e.index);
  if (numeric && d.dim2 != 0) line += "[" + std::to_string(e.i) + "][" + std::to_string(e.j) + "]";
  else if ((numeric && d.dim1 != 0) || (pref_is_text(e.index) && d.dim2 != 0)) line += "[" + std::to_string(e.i) + "]";
  line += " = ";
  if (pref_is_switch(e.index)) line += list_item_name(list_switch_states, pref_bool(e.index) ? 0 : 1);
  else if (pref_is_text(e.index)) line += pref_string(e.index, e.i);
  else if (d.kind == pref_kind_real) line += sink::format_number(pref_real(e.index, e.i, e.j), 2, 0);
  else line += std::to_string(pref_int(e.index, e.i, e.j));
  sink::msg_box(message_preference_line, line);
  return 0;
}

int pref_cmd_real() {
  if (!valid_index(argument_int(0)) || pref_descriptors[argument_int(0)].kind != pref_kind_real)
    return status_wrong_kind;
  const element e = chosen_element();
  ccl_return_double(pref_real(e.index, e.i, e.j));
  return 0;
}

int pref_cmd_int() {
  if (!valid_index(argument_int(0)) || pref_descriptors[argument_int(0)].kind != pref_kind_int)
    return status_wrong_kind;
  const element e = chosen_element();
  ccl_return_int(pref_int(e.index, e.i, e.j));
  return 0;
}

int pref_cmd_bool() {
  const int index = argument_int(0);
  if (!valid_index(index) || !pref_is_switch(index)) return status_wrong_kind;
  ccl_return_char(pref_bool(index));
  return 0;
}

int pref_cmd_graphics() {
  if (const int refused = refuse_typed_value(pref_ray_arrow_length, argument_double(6))) return refused;
  constexpr int switches[] = {pref_graphics_autoclear, pref_graphics_white_bkgnd,     pref_graphics_labels,
                              pref_graphics_axes,      pref_graphics_black_and_white, pref_draw_ray_arrows};
  for (int k = 0; k < 6; ++k) {
    const int on = argument_int(k) != 0;
    if (on != (pref_bool(switches[k]) != 0)) set_switch(switches[k], on);
  }
  if (argument_double(6) != pref_real(pref_ray_arrow_length)) set_pref_real(pref_ray_arrow_length, argument_double(6));
  if (argument_double(7) != pref_real(pref_graphics_minimum_scale)) {
    set_pref_real(pref_graphics_minimum_scale, argument_double(7));
  }
  const std::string pens =
      text_of(builtin_argument(8)).empty() ? std::string("abcdefgh") : text_of(builtin_argument(8));
  const int count = std::min<int>(static_cast<int>(pens.size()), 255);
  for (int e = 0; e < count; ++e) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pens[e])));
    set_pref_int(pref_graphics_pen_sequence, c - 'a' + 1, e);
  }
  set_pref_int(pref_graphics_pen_sequence, 0, count);
  return 0;
}

void set_status_fields(const int* values, int n) {
  for (int i = 0; i < n && i < status_field_count; ++i) {
    if (values[i] >= 0) set_pref_int(pref_status_bar_field, values[i], i);
  }
}

int pref_cmd_status_fields() {
  int values[status_field_count];
  for (int i = 0; i < status_field_count; ++i) values[i] = argument_int(i);
  set_status_fields(values, ccl_nargs);
  return 0;
}

// Arguments 2m and 2m + 1 are fields m and m + 8.
int pref_cmd_status_field_pairs() {
  int values[status_field_count];
  for (int m = 0; m < status_field_count / 2; ++m) {
    values[m] = argument_int(2 * m);
    values[m + 8] = argument_int(2 * m + 1);
  }
  set_status_fields(values, std::min(ccl_nargs, status_field_count));
  return 0;
}

}  // namespace

void register_preference_builtins() {
  ccl_builtin_table[slot_set] = pref_cmd_set;
  ccl_builtin_table[slot_graphics] = pref_cmd_graphics;
  ccl_builtin_table[slot_show] = pref_cmd_show;
  ccl_builtin_table[slot_real] = pref_cmd_real;
  ccl_builtin_table[slot_int] = pref_cmd_int;
  ccl_builtin_table[slot_bool] = pref_cmd_bool;
  ccl_builtin_table[slot_status_fields] = pref_cmd_status_fields;
  ccl_builtin_table[slot_status_field_pairs] = pref_cmd_status_field_pairs;
}
