// The variables spreadsheet: the variable table as an editable grid under the default
// thickness bounds and the buttons that add curvature, thickness and air-space variables.
// Everything the sheet changes goes through the rules of the variable commands; the lens
// saved when the sheet opens comes back when it is cancelled.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lensfiles.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/parameter_choice.h"
#include "optimize/sheet_rows.h"
#include "textout/textout.h"

namespace {

constexpr int undo_slot = -1528;
constexpr int read_only = 0x8000, prompted = 0x4000, button = 0x6000, row_selector = 0x6800;
constexpr int field_value = 4, field_lower = 5, field_upper = 6, field_weight = 7, field_step = 8, field_type = 10,
              field_configuration = 12, field_surface = 13, field_first_bound = 36;
constexpr int msg_sheet_prompt = -2965, msg_headings = -3107, msg_no_match = -2970, msg_sheet_title = -3030;
// The help context of the sheet's page.
constexpr int help_topic = 1034;
// The four heading lines and three rows.
constexpr int fewest_rows = 7;
constexpr int msg_surface_range = -2968, msg_configuration_range = -2969;

// Each cell with the rule after it: "%4d" with the row, the surface and the configuration,
// the type name " %-4s", then numbers of eleven characters: bounds, weight, step, value.
const column_layout variable_sheet_rows{"variables spreadsheet",
                                        {{0, msg_headings}},
                                        " *\\d+\\|",
                                        {{"N", 5},
                                         {"SRF", 5},
                                         {"CFG", 5},
                                         {"TYPE", 6},
                                         {"MIN", 12},
                                         {"MAX", 12},
                                         {"WEIGHT", 12},
                                         {"STEP", 12},
                                         {"VALUE", 11}}};

std::vector<variable_record> variable_row_buffer;
int variable_sheet_slot_kept = 0;

variable_record empty_row() {
  variable_record r{};
  r.surface = 1;
  r.damping_weight = 1.0;
  r.next_sorted = -1;
  std::snprintf(r.name, sizeof r.name, "?");
  return r;
}

int row_count() { return last_variable_index + 1; }

// Every bound of the header; 0 and 1 air, 2 and 3 glass.
double& thickness_bound(int k) { return conditions().thickness_bounds[k]; }

void set_bounds(variable_record& v, double lower, double upper) {
  v.lower_bound = lower;
  v.upper_bound = upper;
  v.bound_state = upper > lower ? 1 : 0;
}

void number_cell(int code, int row, double x) {
  begin_output_field(code, row);
  print_number(x);
  print_text("|");
}

// A bound as the listing and the lens file hold it, also where the bounds are not in force
// (equal, or the lower above the upper): the cell shows what an edit starts from. A bound of
// 0 shows as none, as in the listing.
void bound_cell(int code, int row, double x) {
  begin_output_field(code, row);
  if (x == 0) {
    print_blanks(5);
    print_text("--");
    print_blanks(4);
  } else {
    print_number(x);
  }
  print_text("|");
}

void print_row(int i) {
  variable_record& v = variables[i];
  const bool empty = v.type == 0;
  begin_output_field(row_selector, i);
  print_formatted("%4d", i + 1);
  print_text("|");
  begin_output_field(field_surface, i);
  print_formatted("%4d", v.surface);
  print_text("|");
  begin_output_field(read_only | field_configuration, i);
  print_formatted("%4d", v.configuration);
  print_text("|");
  begin_output_field(prompted | field_type, i);
  print_formatted(std::strlen(v.name) < 5 ? " %-4s" : "%s", v.name);
  print_text("|");
  bound_cell(field_lower, i, v.lower_bound);
  bound_cell(field_upper, i, v.upper_bound);
  number_cell((conditions().derivative_scaling ? read_only : 0) | field_weight, i, v.damping_weight);
  number_cell((empty ? read_only : 0) | field_step, i, v.step);
  if (!empty) v.value = read_variable_value(v.type, v.surface, v.sub_index);
  begin_output_field((empty ? read_only : 0) | field_value, i);
  print_number(empty ? 0.0 : v.value);
  print_text("@\n");
}

void print_header() {
  for (int pair = 0; pair < 2; ++pair) {
    for (int k = 2 * pair; k < 2 * pair + 2; ++k) {
      msg_print(-3103 - k);
      begin_output_field(field_first_bound + k, 0);
      print_number(thickness_bound(k));
      print_blanks(2);
    }
    print_text("@\n");
  }
  for (int k = 0; k < 3; ++k) {
    if (k > 0) print_blanks(3);
    begin_output_field(button | (32 + k), 0);
    msg_print(-3093 - k);
  }
  print_text("@\n");
  print_column_headings(variable_sheet_rows);
  print_text("@\n");
}

void draw(bool clear) {
  if (clear) clear_text_area(3, 1);
  // The bounds, the buttons and the headings stay above the rows however far they scroll.
  set_heading_lines(4);
  print_header();
  for (int i = 0; i < row_count(); ++i) print_row(i);
  refresh_output_window();
  output_window = current_text_window;
}

bool duplicate_of(const variable_record& r, int skip) {
  for (int k = 0; k < row_count(); ++k) {
    const variable_record& v = variables[k];
    if (k != skip && v.type == r.type && v.sub_index == r.sub_index && v.surface == r.surface &&
        v.configuration == r.configuration)
      return true;
  }
  return false;
}

void insert_row(int at, const variable_record& r) {
  for (int k = last_variable_index; k >= at; --k) variables[k + 1] = variables[k];
  variables[at] = r;
  ++last_variable_index;
  if (variable_rows < variable_capacity) ++variable_rows;
  item_dimensions_stale = 1;
}

void delete_row(int at) {
  if (row_count() == 1) {
    variables[0] = empty_row();
    return;
  }
  for (int k = at; k < last_variable_index; ++k) variables[k] = variables[k + 1];
  --last_variable_index;
  if (variable_rows > 1) --variable_rows;
  item_dimensions_stale = 1;
}

void remove_empty_rows() {
  for (int k = last_variable_index; k >= 0; --k) {
    if (variables[k].type != 0) continue;
    for (int j = k; j < last_variable_index; ++j) variables[j] = variables[j + 1];
    --last_variable_index;
  }
  variable_rows = row_count() + 1;
  item_dimensions_stale = 1;
}

// The type from its name (or by prompt when kind 4) among the types the row's surface
// offers, checked as a typed variable line is.
int change_variable_type(int kind, variable_record& r, const char* text) {
  int type = 0, sub = 0;
  if (const int status = choose_surface_parameter(kind == cell_kind_activated ? nullptr : text, r.surface,
                                                  r.configuration, msg_no_variable_type, msg_no_match, type, sub);
      status != 0)
    return status;
  variable_record candidate = r;
  candidate.type = type;
  candidate.sub_index = sub;
  const int self = static_cast<int>(&r - variables);
  if (duplicate_of(candidate, self)) return opt_already_variable;
  if (type == r.type && sub == r.sub_index) return 0;
  r.type = type;
  r.sub_index = sub;
  std::snprintf(r.name, sizeof r.name, "%s", variable_type_name(type, sub).c_str());
  if (r.step == 0) apply_variable_field(self, field_step, 0);
  double lower = 0, upper = 0;
  if (type == 3) default_thickness_bounds(r.surface, lower, upper);
  set_bounds(r, lower, upper);
  return 0;
}

int entered_value(const cell_event_record& e) {
  variable_record& r = variables[e.row];
  const double x = e.value_type == 1 ? e.value.i : e.value.d;
  switch (e.field_code) {
    case field_value:
    case field_lower:
    case field_upper:
    case field_weight:
    case field_step:
      // An empty row has no parameter to write.
      if (r.type == 0 && (e.field_code == field_value || e.field_code == field_step)) return 0;
      return apply_variable_field(e.row, e.field_code, x);
    case field_surface:
    case field_configuration: {
      const int n = static_cast<int>(std::lround(x));
      const bool surface = e.field_code == field_surface;
      if (n < 0 || n > (surface ? image_surface : num_configurations)) {
        msg_format(surface ? msg_surface_range : msg_configuration_range);
        return status_prepared;
      }
      (surface ? r.surface : r.configuration) = n;
      if (r.type != 0) {
        char name[sizeof r.name];
        std::snprintf(name, sizeof name, "%s", r.name);
        const int type = r.type;
        r.type = 0;
        if (change_variable_type(cell_kind_value, r, name) != 0) {
          const int surface_kept = r.surface, configuration_kept = r.configuration;
          r = empty_row();
          r.surface = surface_kept;
          r.configuration = configuration_kept;
        } else if (surface && type == 3) {
          double lower = 0, upper = 0;
          default_thickness_bounds(r.surface, lower, upper);
          set_bounds(r, lower, upper);
        }
      }
      return 0;
    }
    default:
      if (e.field_code >= field_first_bound && e.field_code < field_first_bound + 4)
        thickness_bound(e.field_code - field_first_bound) = x;
      return 0;
  }
}

void put_cell_text(cell_event_record& e) {
  if (!e.value.p) return;
  char* out = static_cast<char*>(e.value.p);
  out[0] = '\0';
  if (e.field_code >= field_first_bound && e.field_code < field_first_bound + 4) {
    std::snprintf(out, 160, "%s", format_number(thickness_bound(e.field_code - field_first_bound), 2, 0));
    return;
  }
  if (e.row < 0 || e.row >= row_count()) return;
  const variable_record& v = variables[e.row];
  switch (e.field_code) {
    case field_surface: std::snprintf(out, 160, "%d", v.surface); break;
    case field_configuration: std::snprintf(out, 160, "%d", v.configuration); break;
    case field_type: std::snprintf(out, 160, "%s", v.name); break;
    case field_value:
      std::snprintf(out, 160, "%s",
                    format_number(v.type ? read_variable_value(v.type, v.surface, v.sub_index) : 0.0, 2, 0));
      break;
    case field_lower: std::snprintf(out, 160, "%s", format_number(v.lower_bound, 2, 0)); break;
    case field_upper: std::snprintf(out, 160, "%s", format_number(v.upper_bound, 2, 0)); break;
    case field_weight: std::snprintf(out, 160, "%s", format_number(v.damping_weight, 2, 0)); break;
    case field_step: std::snprintf(out, 160, "%s", format_number(v.step, 2, 0)); break;
    default: break;
  }
}

int copy_rows(sheet_row_range r) {
  variable_row_buffer.clear();
  try {
    for (int k = r.first; k <= r.last && k < row_count(); ++k) variable_row_buffer.push_back(variables[k]);
  } catch (const std::bad_alloc&) {
    variable_row_buffer.clear();
    return status_no_room;
  }
  ccl_flag_set(flag_rows_in_clipboard);
  return 0;
}

void delete_rows(sheet_row_range r) {
  for (int k = std::min(r.last, row_count() - 1); k >= r.first; --k) delete_row(k);
}

int paste_rows(int at) {
  at = std::min(std::max(at, 0), row_count());
  while (!variable_row_buffer.empty()) {
    const variable_record r = variable_row_buffer.back();
    variable_row_buffer.pop_back();
    if (duplicate_of(r, -1)) continue;
    if (last_variable_index >= variable_capacity - 1) return opt_table_full;
    insert_row(at, r);
  }
  ccl_flag_clear(flag_rows_in_clipboard);
  return 0;
}

int row_event(cell_event_record& e) {
  const sheet_row_range r = event_rows(e);
  switch (e.kind) {
    case row_insert:
      if (last_variable_index >= variable_capacity - 1) return opt_table_full;
      insert_row(std::min(e.sub_code == 0 ? r.first : r.last + 1, row_count()), empty_row());
      return 0;
    case row_delete: delete_rows(r); return 0;
    case row_cut:
    case row_copy:
      if (const int status = copy_rows(r); status != 0 || e.kind == row_copy) return status;
      delete_rows(r);
      return 0;
    case row_paste: return paste_rows(e.row);
    case row_reverse:
      for (int a = r.first, b = std::min(r.last, row_count() - 1); a < b; ++a, --b)
        std::swap(variables[a], variables[b]);
      return 0;
    default: return 0;
  }
}

int shown() {
  if (!variable_sheet_slot_kept) save_lens_slot(undo_slot);
  if (row_count() == 0) {
    last_variable_index = 0;
    variable_rows = 2;
    variables[0] = empty_row();
  }
  mark_optimization_sheet_shown(flag_variables_sheet_open, flag_variable_block_open, !variable_row_buffer.empty(), 'v');
  set_spreadsheet_title(-help_topic, msg_sheet_title);
  draw(false);
  return 0;
}

int closing(int sub_code) {
  remove_empty_rows();
  return close_optimization_sheet(770, sub_code, undo_slot, flag_variables_sheet_open, variable_sheet_slot_kept);
}

int edited(cell_event_record& e) {
  int status = 0;
  switch (e.kind) {
    case cell_kind_text: {
      const bool in_range = e.row >= 0 && e.row < row_count();
      if (e.field_code == field_type && in_range) {
        status = change_variable_type(e.kind, variables[e.row], e.value.p ? static_cast<const char*>(e.value.p) : "");
        break;
      }
      status = e.value.p ? ccl_execute_string(static_cast<const char*>(e.value.p), 2) : 0;
      if (status != 0) return status;
      break;
    }
    case cell_kind_activated:
      if (e.field_code >= 32 && e.field_code <= 34) status = add_variables_of_kind(e.field_code);
      else if (e.field_code == field_type && e.row >= 0 && e.row < row_count())
        status = change_variable_type(e.kind, variables[e.row], "");
      else return 0;
      break;
    case cell_kind_value:
      if (e.row < 0 || (e.row >= row_count() && e.field_code < field_first_bound)) return 0;
      if (e.field_code == field_type && e.value_type == 3) {
        status = change_variable_type(e.kind, variables[e.row], e.value.p ? static_cast<const char*>(e.value.p) : "");
        break;
      }
      status = entered_value(e);
      break;
    default: status = row_event(e); break;
  }
  draw(true);
  return status;
}

}  // namespace

int variables_sheet_callback(cell_event_record& e) {
  static constexpr optimization_sheet sheet{undo_slot, shown, closing, put_cell_text, edited};
  return answer_optimization_sheet(sheet, e);
}

int open_variables_spreadsheet() {
  if (const int status = allocate_variables(); status != 0) return status;
  if (argument_int(0) == 1) {
    last_variable_index = -1;
    variable_rows = 1;
  }
  // The four heading lines, every variable and the empty row where the next is typed, but
  // never fewer rows than an empty table shows: a sheet of one variable would otherwise show
  // one row below its headings.
  push_sheet_level(&variables_sheet_callback, std::max(row_count() + 5, fewest_rows), 1);
  keep_level_size();
  set_level_start_field(field_surface, 0);
  msg_prompt(msg_sheet_prompt);
  return 0;
}
