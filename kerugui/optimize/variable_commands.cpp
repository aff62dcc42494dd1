// The variable commands: blocks, the variable line, listings and the block's end.
#include <cmath>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensfiles/lensfiles.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "textout/textout.h"

namespace {

// The variable line's arguments: number, surface, configuration, type, lower, upper,
// damping weight, step.
variable_arguments line_arguments(int action) {
  variable_arguments a{};
  a.number = argument_int(0);
  a.action = action;
  a.surface = argument_int(1);
  a.configuration = argument_int(2);
  a.code = argument_int(3);
  a.lower = argument_double(4);
  a.upper = argument_double(5);
  a.weight = argument_double(6);
  a.step = argument_double(7);
  return a;
}

// The first and last of a listing range from arguments i and i + 1 (1-based, 0 absent).
void listing_range(int i, int& first, int& last) {
  first = 0;
  last = last_variable_index;
  const int a = argument_int(i), b = argument_int(i + 1);
  if (a < 1) return;
  first = std::min(a - 1, last_variable_index);
  last = b > a ? std::min(b - 1, last_variable_index) : first;
}

void list_range(int first, int last) {
  msg_print(-2939);
  print_newline();
  if (last_variable_index < 0) {
    msg_print(-2941);
    print_newline();
    return;
  }
  print_column_headings(variable_rows_layout);
  print_newline();
  for (int k = first; k <= last; ++k) print_variable_row(k);
}

}  // namespace

void open_variable_block() {
  ccl_flag_set(flag_variable_block_open);
  ccl_flag_set(flag_optimization_block_open);
  ccl_push_context('v');
}

void update_optimization_flags() {
  const auto set = [](int flag, bool on) { on ? ccl_flag_set(flag) : ccl_flag_clear(flag); };
  set(flag_variables_exist, last_variable_index >= 0);
  set(flag_operands_exist, operand_count != 0);
  set(flag_operand_table_used, false);
  set(flag_operand_table_rows, false);
  set(flag_operand_list_used, false);
}

int close_optimization_sheet(int block_command, int sub_code, int undo_slot, int open_flag, int& slot_kept) {
  end_optimization_block(block_command, false);
  slot_kept = sub_code == 1 ? 1 : 0;
  if (slot_kept) return 0;
  restore_lens_slot(undo_slot, sub_code == -1 ? 1 : 0);
  ccl_flag_clear(open_flag);
  return 0;
}

void mark_optimization_sheet_shown(int open_flag, int block_flag, bool rows_buffered, char context) {
  ccl_flag_set(open_flag);
  ccl_flag_set(block_flag);
  ccl_flag_set(flag_optimization_block_open);
  if (rows_buffered) ccl_flag_set(flag_rows_in_clipboard);
  else ccl_flag_clear(flag_rows_in_clipboard);
  ccl_push_context(context);
}

int answer_optimization_sheet(const optimization_sheet& sheet, cell_event_record& e) {
  switch (e.kind) {
    case cell_kind_shown: return sheet.shown();
    case cell_kind_cancel: return compare_lens_slot(sheet.undo_slot);
    case cell_kind_close: return sheet.closing(e.sub_code);
    case cell_kind_entered: sheet.put_cell_text(e); return 0;
    default: return sheet.edited(e);
  }
}

int end_optimization_block(int command, bool echo) {
  if (command == 770) {
    bounds_present = bounds_violated = 0;
    for (int k = 0; k <= last_variable_index; ++k) {
      variable_record& v = variables[k];
      if (v.bound_state != 0) {
        bounds_present = 1;
        check_variable_bounds(v);
      }
      v.value = read_variable_value(v.type, v.surface, v.sub_index);
    }
    first_sorted_variable = -1;
    item_dimensions_stale = 1;
    if (last_variable_index >= 0) order_variables();
    lens_setup();
    ccl_flag_clear(flag_variable_block_open);
  } else {
    if (!reading_lens_file) order_operand_evaluation();
    ccl_flag_clear(flag_operand_block_open);
  }
  ccl_flag_clear(flag_optimization_block_open);
  if (echo) {
    clear_prompt_line();
    print_text("END\n");
  }
  if (ccl_context_depth > 0) ccl_pop_context();
  update_optimization_flags();
  return 0;
}

// Slot 191: command 763 opens a block (mode 1 a new one), lists (-1) or lists the last
// step (2); command 770 ends the block.
int variables_command() {
  if (ccl_command == 770) return end_optimization_block(770, true);
  if (int status = allocate_variables()) return status;
  const int mode = argument_int(0);
  int first = 0, last = 0;
  switch (mode) {
    case -1:
      listing_range(1, first, last);
      list_range(first, last);
      return 0;
    case 2:
      if (!last_step_valid || last_variable_index < 0) return opt_last_step_invalid;
      msg_print(-2943);
      print_newline();
      listing_range(1, first, last);
      for (int k = first; k <= last; ++k) {
        print_formatted("V %-2d %3d   -  %-4s", k + 1, variables[k].surface, variables[k].name);
        print_number(k < int(step_vector.size()) ? step_vector[std::size_t(k)] : 0.0);
        print_newline();
      }
      return 0;
    case 1:
      last_variable_index = -1;
      variable_rows = 1;
      msg_print(-2937);
      break;
    default: msg_print(-2938); break;
  }
  print_newline();
  print_column_headings(variable_rows_layout);
  print_newline();
  open_variable_block();
  msg_prompt(-2942);
  return 0;
}

// Slot 195: the variable line inside a block.
int variable_command() { return add_variable(line_arguments(0)); }

// Slot 192: one variable line with its own block around it.
int single_variable_command() {
  if (int status = allocate_variables()) return status;
  open_variable_block();
  const int status = add_variable(line_arguments(0));
  end_optimization_block(770, false);
  return status;
}

int add_variables_of_kind(int kind) {
  if (kind < 32 || kind > 34) return 0;
  const int type = kind == 32 ? 1 : 3;
  int status = 0;
  for (int s = 1; s <= image_surface - (kind == 32 ? 1 : 0); ++s) {
    const surface_record& r = surface_array[s];
    bool lacking = true, image_free = true;
    for (int k = 0; k <= last_variable_index; ++k) {
      const variable_record& v = variables[k];
      if (v.type == type && v.configuration == 0 && v.surface == s) lacking = false;
      if (v.type == 3 && v.configuration <= 1 && (v.surface == s || v.surface == s - 1)) image_free = false;
    }
    if (!lacking) continue;
    if (kind == 32) {
      const double before = surface_array[s - 1].index_after ? surface_array[s - 1].index_after[0] : 1.0;
      const double after = r.index_after ? r.index_after[0] : 1.0;
      if (r.curvature_kind != 0 || (before == after && r.medium_kind != medium_reflect)) continue;
    } else {
      if (r.thickness_kind != 0 || (kind == 34 && !air_after(s))) continue;
      if (s == image_surface && !image_free) continue;
    }
    variable_arguments a{};
    // A trailing empty sheet row stays last.
    const bool empty_last = last_variable_index >= 0 && variables[last_variable_index].type == 0;
    a.number = last_variable_index + (empty_last ? 1 : 2);
    a.action = 3;
    a.surface = s;
    a.code = type;
    a.weight = 1.0;
    a.quiet = true;
    if (type == 3) default_thickness_bounds(s, a.lower, a.upper);
    status = add_variable(a);
  }
  item_dimensions_stale = 1;
  return status;
}

// Slot 193: the missing variables of a kind in a block of their own.
int variables_of_kind_command() {
  if (int status = allocate_variables()) return status;
  open_variable_block();
  const int status = add_variables_of_kind(argument_int(0));
  end_optimization_block(770, false);
  return status;
}

// Slot 196: the same inside an open block.
int add_variables_of_kind_command() { return add_variables_of_kind(argument_int(0)); }

// Slot 194: lists the variables; action 0 sets the damping weights, 1 the steps first.
int list_variables_command() {
  if (int status = allocate_variables()) return status;
  const int action = argument_int(0);
  const double x = argument_double(2);
  if (last_variable_index >= 0 && (action == 0 || action == 1)) {
    for (int k = 0; k <= last_variable_index; ++k) apply_variable_field(k, action == 0 ? 7 : 8, x);
  }
  list_range(0, last_variable_index);
  return 0;
}
