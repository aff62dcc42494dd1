#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "optimize/opt_conditions_sheet.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/slider_set_sheet.h"
#include "optimize/slider_sets.h"
#include "optimize/tolerance.h"

namespace {

// Slot 240: the slider set of the given name.
int slider_set_builtin() { return slider_window_reopen(text_of(builtin_argument(0))); }

const double* thickness_bounds() { return conditions().thickness_bounds; }

}  // namespace

void install_optimize_entry_links() {
  lens_entry_links& links = entry_links();
  links.set_optimization_condition = &conditions_command;
  links.thickness_bounds = &thickness_bounds;
  links.reset_optimization = &reset_optimization;
  links.open_optimization_conditions_sheet = &open_optimization_conditions_sheet;
  links.operands_defined = [] { return operand_count > 0; };
  links.surfaces_moved = &slider_set_follow_surfaces;
}

void register_optimize_builtins() {
  install_optimize_entry_links();
  ccl_builtin_table[86] = &list_variable_types_command;
  ccl_builtin_table[186] = &define_operand2_command;
  ccl_builtin_table[187] = &define_operand_command;
  ccl_builtin_table[188] = &operands_block_command;
  ccl_builtin_table[189] = &open_operands_spreadsheet;
  ccl_builtin_table[190] = &open_variables_spreadsheet;
  ccl_builtin_table[191] = &variables_command;
  ccl_builtin_table[192] = &single_variable_command;
  ccl_builtin_table[193] = &variables_of_kind_command;
  ccl_builtin_table[194] = &list_variables_command;
  ccl_builtin_table[195] = &variable_command;
  ccl_builtin_table[196] = &add_variables_of_kind_command;
  ccl_builtin_table[197] = &optimize_command;
  ccl_builtin_table[198] = &autofocus_command;
  ccl_builtin_table[239] = &slider_window_open;
  ccl_builtin_table[240] = &slider_set_builtin;
  ccl_builtin_table[281] = &variable_by_number_command;
  register_tolerance_builtins();
  register_optimize_lens_file_blocks();
}

void reset_optimization() {
  last_variable_index = -1;
  variable_rows = 1;
  first_sorted_variable = -1;
  bounds_present = bounds_violated = 0;
  operand_count = 0;
  next_operand_number = 1;
  operands_ordered = false;
  last_step_valid = 0;
  if (ensure_opt_conditions()) init_opt_conditions();
  update_optimization_flags();
}
