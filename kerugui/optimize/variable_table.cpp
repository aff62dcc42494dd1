// The variable table: allocation, names from the type list, bounds, evaluation order, the
// define / delete / change rules and the variable row of the listings.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

std::int32_t variable_capacity = 0;
std::int32_t variable_rows = 1;
std::int32_t first_sorted_variable = -1;
std::uint8_t bounds_violated = 0;
std::uint8_t bounds_present = 0;

namespace {

constexpr int type_list = 1460;

std::vector<variable_record> variable_storage;

}  // namespace

int allocate_variables() {
  if (variables) return 0;
  int capacity = pref_int(pref_max_variables);
  if (capacity <= 0) {
    capacity = 50;
    set_pref_int(pref_max_variables, capacity);
  }
  try {
    variable_storage.assign(std::size_t(capacity), variable_record{});
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  variable_capacity = capacity;
  variables = variable_storage.data();
  return 0;
}

std::string variable_type_name(int type, int sub_index) {
  ccl_load_argument_list(type_list);
  for (int k = 0; k < ccl_list_count; ++k) {
    const ccl_list_item& item = ccl_list[k];
    const char* text = item.text ? item.text : item.name;
    if (!text || std::atoi(text) != type) continue;
    std::string name = skip_item_key(item.name);
    const std::size_t at = type == 24 || type == 108 ? 3 : 2;
    if (type == 20 || type == 21 || type == 22 || type == 31 || type == 24 || type == 108) {
      name.resize(std::min(name.size(), at));
      name += std::to_string(sub_index);
    }
    if (name.size() > 11) name.resize(11);
    return name;
  }
  return "";
}

void check_variable_bounds(variable_record& v) {
  if (v.bound_state == 0) return;
  v.bound_state = 1;
  v.bound_violation = 0;
  const double x = read_variable_value(v.type, v.surface, v.sub_index);
  if (v.lower_bound - x > 0) {
    v.bound_violation = v.lower_bound - x;
  } else if (v.upper_bound - x < 0) {
    v.bound_violation = v.upper_bound - x;
  } else {
    return;
  }
  v.bound_state = -1;
  bounds_violated = 1;
}

void order_variables() {
  const int n = last_variable_index + 1;
  if (n <= 0) {
    first_sorted_variable = -1;
    return;
  }
  std::vector<int> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p[i] = i;
  // Configuration by configuration, surface by surface; an index before the other
  // variables of its surface, since a dispersion write reads the index variable's value.
  for (int i = 0; i + 1 < n; ++i) {
    int best = -1;
    for (int j = i + 1; j < n; ++j) {
      const int cj = variables[p[j]].configuration;
      if (cj < variables[p[i]].configuration && (best < 0 || cj < variables[p[best]].configuration)) best = j;
    }
    if (best >= 0) std::swap(p[i], p[best]);
  }
  for (int i = 0; i + 1 < n; ++i) {
    int m = variables[p[i]].surface, candidate = -1;
    for (int j = i + 1; j < n && variables[p[j]].configuration == variables[p[i]].configuration; ++j) {
      const variable_record& v = variables[p[j]];
      if (v.surface < m || (v.surface == m && v.type == 5)) {
        candidate = j;
        m = v.surface;
      }
    }
    if (candidate >= 0) std::swap(p[i], p[candidate]);
  }
  first_sorted_variable = p[0];
  for (int k = 0; k + 1 < n; ++k) variables[p[k]].next_sorted = p[k + 1];
  variables[p[n - 1]].next_sorted = -1;
  if (pref_bool(pref_debug_mode)) {
    print_text("Sorted variables:\n");
    for (int k = first_sorted_variable; k >= 0; k = variables[k].next_sorted)
      print_formatted("  v# = %3d  cfg = %3d  sn = %2d  typ = %2d\n", k, variables[k].configuration,
                      variables[k].surface, variables[k].type);
  }
}

void sort_variables() {
  first_sorted_variable = -1;
  item_dimensions_stale = 1;
  if (last_variable_index >= 0) order_variables();
}

// "V %-2d %3d", the configuration, the type name in six characters, then the real fields
// (a blank and eleven characters) of the bounds, the weight, the step with its "*" and the
// value with its own.
const column_layout variable_rows_layout{"variables listing",
                                         {{0, -2940}},
                                         "V [ 0-9]",
                                         {{"N", 4},
                                          {"SRF", 4},
                                          {"CFG", 4},
                                          {"TYPE", 6},
                                          {"MIN", 12},
                                          {"MAX", 12},
                                          {"WEIGHT", 12},
                                          {"STEP", 13},
                                          {"VALUE", 13}}};

void print_variable_row(int index) {
  variable_record& v = variables[index];
  check_variable_bounds(v);
  print_formatted("V %-2d %3d", index + 1, v.surface);
  if (v.configuration == 0 && !pref_bool(pref_print_zero)) print_text("   -");
  else print_formatted(" %3d", v.configuration);
  const std::size_t length = std::strlen(v.name);
  if (length < 5) print_formatted("  %-4s", v.name);
  else if (length == 5) print_formatted(" %-5s", v.name);
  else print_text(v.name);
  print_real_field(v.lower_bound);
  print_real_field(v.upper_bound);
  print_real_field(v.damping_weight);
  const double x = read_variable_value(v.type, v.surface, v.sub_index);
  if (v.step != 0) {
    print_real_field(v.step);
    print_blanks(1);
  } else {
    print_real_field(effective_variable_step(v, x));
    print_text("*");
  }
  print_real_field(x);
  if (v.bound_state == -1) print_text("*");
  print_newline();
}

namespace {

void set_bounds(variable_record& v, double lower, double upper) {
  v.lower_bound = lower;
  v.upper_bound = upper;
  v.bound_state = upper > lower ? 1 : 0;
}

void set_step(variable_record& v, double step) {
  const opt_conditions_record& c = conditions();
  v.step = step;
  if (step != 0) return;
  if (c.auto_steps && c.derivative_increment != 0) default_variable_step(v);
  else if (c.derivative_increment != 0) v.step = c.derivative_increment;
}

int find_parameter(int surface, int configuration, int type, int sub_index) {
  for (int k = 0; k <= last_variable_index; ++k) {
    const variable_record& v = variables[k];
    if (v.surface == surface && v.configuration == configuration && v.type == type && v.sub_index == sub_index)
      return k;
  }
  return -1;
}

}  // namespace

int add_variable(const variable_arguments& a) {
  if (int status = allocate_variables()) return status;
  // Variables count from 1: a number below names none (-1), the least int too.
  const int v = a.number > 0 ? a.number - 1 : -1;
  if (a.action == 0 || a.action == 3) {
    int type = a.code, sub = 0;
    if (a.code >= 10001) {
      type = a.code / 10000;
      sub = a.code % 10000;
      if (variable_index_invalid(type, sub, a.surface)) return opt_bad_sub_index;
    }
    if (a.surface < 0 || a.surface > image_surface) return -2968;
    // A number beyond the next free one is refused: the table stays without gaps.
    if (v < 0 || v > last_variable_index + 1) return opt_no_variable;
    const int existing = find_parameter(a.surface, a.configuration, type, sub);
    if (a.action == 3 || v > last_variable_index) {
      if (last_variable_index >= variable_capacity - 1) return opt_table_full;
      if (existing >= 0) return opt_already_variable;
      for (int k = last_variable_index; k >= v; --k) variables[k + 1] = variables[k];
      ++last_variable_index;
      variables[v] = variable_record{};
      if (v != last_variable_index && !a.quiet) msg_print(-2928);
      if (variable_rows < variable_capacity) ++variable_rows;
    } else if (existing >= 0 && existing != v) {
      return opt_already_variable;
    }
    variable_record& r = variables[v];
    r.surface = a.surface;
    r.configuration = a.configuration;
    r.type = type;
    r.sub_index = sub;
    r.bound_violation = 0;
    const std::string name = variable_type_name(type, sub);
    std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
    set_bounds(r, a.lower, a.upper);
    r.damping_weight = a.weight;
    set_step(r, a.step);
    r.next_sorted = -1;
    if (!reading_lens_file && !a.quiet) print_variable_row(v);
    return 0;
  }
  if (v < 0 || v > last_variable_index) return opt_no_variable;
  if (a.action == 1) {
    for (int k = v; k < last_variable_index; ++k) variables[k] = variables[k + 1];
    --last_variable_index;
    if (variable_rows > 1) --variable_rows;
    print_formatted("%c %-2d ", 'V', a.number);
    msg_print(-2929);
    print_newline();
    return 0;
  }
  if (a.action == 2) {
    print_variable_row(v);
    return 0;
  }
  const double x = a.action == 4   ? a.value
                   : a.action == 5 ? a.lower
                   : a.action == 6 ? a.upper
                   : a.action == 7 ? a.weight
                                   : a.step;
  const int status = apply_variable_field(v, a.action, x);
  if (status != 0) return status;
  msg_print(-2930);
  print_newline();
  print_variable_row(v);
  return 0;
}

int apply_variable_field(int index, int field, double x) {
  variable_record& v = variables[index];
  int status = 0;
  switch (field) {
    case 5: set_bounds(v, x, v.upper_bound); break;
    case 6: set_bounds(v, v.lower_bound, x); break;
    case 7: v.damping_weight = x; break;
    case 8: set_step(v, x); break;
    case 4: {
      const double old = read_variable_value(v.type, v.surface, v.sub_index);
      write_variable_value(v, x);
      if (v.configuration == 0 || v.configuration == 1) {
        status = lens_setup();
        if (status != 0) {
          write_variable_value(v, old);
          lens_setup();
        }
      }
      v.bound_state = v.upper_bound > v.lower_bound ? 1 : 0;
      break;
    }
    default: break;
  }
  return status;
}

namespace {

bool reflects(int s) { return surface_array[s].medium_kind == medium_reflect; }

}  // namespace

bool air_after(int s) {
  const int kind = surface_array[s].medium_kind;
  return kind == medium_air || kind == medium_air_fixed;
}

void default_thickness_bounds(int s, double& lower, double& upper) {
  lower = upper = 0;
  if (s == image_surface) return;
  const double* bounds = conditions().thickness_bounds;
  const int k = s >= 0 && s <= image_surface && !air_after(s) ? 2 : 0;
  lower = bounds[k];
  upper = bounds[k + 1];
  if (s < 1) return;
  // After an odd number of mirrors thicknesses run backwards: the bounds turn round.
  int mirrors = 0;
  for (int j = 1; j <= s; ++j) mirrors += reflects(j) ? 1 : 0;
  if (mirrors % 2 == 1) {
    const double l = lower;
    lower = -upper;
    upper = -l;
  }
}
