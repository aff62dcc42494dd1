// The optimization command, the derivative listing and the quiet re-optimization of
// compensators.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

// "%-3d %-10s" with the operand's number and name, then a real field (a blank and eleven
// characters) per variable of the block; the line under the heading names the variables in
// the same columns.
const column_layout derivative_rows{"derivative matrix",
                                    {{0, -2956}},
                                    "[ 0-9]{3} ",
                                    {{"OPERAND", 14}, {"V1", 12}, {"V2", 12}, {"V3", 12}, {"V4", 12}, {"V5", 12}}};

constexpr int cmd_derivative_matrix = 774;

// One step of modes 1 and 2: 0, or a status after which the run ends.
int one_step(int mode, int listing) {
  compute_derivatives();
  if (mode == 1) return constraint_step(dls.start_values, step_vector, listing);
  if (bounds_present) {
    bounds_violated = 0;
    for (int k = 0; k <= last_variable_index; ++k) check_variable_bounds(variables[k]);
  }
  if (!penalty_applies() && dls.active_error_terms == 0) {
    dls.normal_equations_ready = false;
    return constraint_step(dls.start_values, step_vector, listing);
  }
  build_normal_equations();
  read_start_values(dls.start_values);
  setup_lens_quietly();
  if (int status = solve_damped_step(step_vector)) return status;
  write_values(dls.start_values, &step_vector);
  evaluate_error_function();
  if (listing == 2) {
    print_blanks(3);
    print_step_line(conditions().damping);
  }
  return escape_check(dls.start_values);
}

int derivative_listing() {
  evaluation_count = 0;
  compute_derivatives();
  if (dls.active_error_terms == 0) {
    msg_box(-3102);
    return 0;
  }
  msg_print(-2963);
  print_newline();
  const std::vector<int> order = sorted_variable_indices();
  for (std::size_t b = 0; b < order.size(); b += 5) {
    print_column_headings(derivative_rows);
    print_newline();
    print_text("               ");
    for (std::size_t k = b; k < std::min(order.size(), b + 5); ++k) {
      const variable_record& v = variables[k];
      print_formatted("%-4s %-2d -   ", v.name, v.surface);
    }
    print_newline();
    int row = 0;
    for (int i = 0; i < operand_count; ++i) {
      const operand_record& r = operands[std::size_t(i)];
      if (!r.active || r.kind != 0) continue;
      if (r.name[0]) print_formatted("%-3d %-10s", i + 1, r.name);
      else print_formatted("%-3d O%-9d", i + 1, i + 1);
      for (std::size_t k = b; k < std::min(order.size(), b + 5); ++k)
        print_real_field(dls.term_derivatives[row][int(k)]);
      print_newline();
      ++row;
    }
  }
  return 0;
}

// A run that took every iteration asked says so, and how far its constraints still are from
// their targets: the lens it leaves is the last step's, which need not meet them.
void report_last_iteration(int last) {
  if (error_function_sums.constraint_sum > 0)
    msg_print(opt_stopped_last_iteration_off, {last, last, shown_constraint_error()});
  else msg_print(opt_stopped_last_iteration, {last, last});
  print_newline();
}

// Why a damped run ended, and, before the iteration asked for, the operands that hold it
// there: no change of the variables lowers an operand that could not be computed or that
// divides by zero.
void report_end(damped_end end, int iteration, int last) {
  if (end == damped_end::last_iteration) {
    report_last_iteration(last);
    return;
  }
  if (end == damped_end::small_change) msg_print(opt_stopped_small_change, {iteration, last, conditions().stop_change});
  else msg_print(opt_stopped_no_lower_step, {iteration, last});
  print_newline();
  report_missing_operand_procedure();
  for (int k = 0; k < operand_count; ++k) {
    const operand_record& r = operands[std::size_t(k)];
    const std::string name = r.name[0] ? std::string(r.name) : "O" + std::to_string(k + 1);
    if (r.failed) msg_print(opt_operand_failed, {k + 1, name.c_str()});
    else if (std::fabs(r.value) >= infinite_operand_value)
      msg_print(opt_operand_infinite, {k + 1, name.c_str(), r.value});
    else continue;
    print_newline();
  }
}

}  // namespace

int fixed_damping_loop(int mode, int last, int listing, bool report) {
  for (int i = 1; i <= last; ++i) {
    const double constraints_before = error_function_sums.constraint_sum;
    const int status = one_step(mode, listing);
    if (status != 0) {
      if (status == status_cancelled) write_values(dls.start_values, nullptr);
      return status;
    }
    if (report) {
      print_int3(i);
      print_step_line(dls.normal_equations_ready && mode != 1 ? conditions().damping : 0);
    }
    // With constraints alone, once they are met exactly, or a step leaves them as they
    // were, every further step repeats the same lens: the run ends and says why.
    const bool constraints_only = mode == 1 || (!penalty_applies() && dls.active_error_terms == 0);
    const double constraints_after = error_function_sums.constraint_sum;
    if (constraints_only && (constraints_after == 0 || constraints_after == constraints_before)) {
      if (report && i < last) {
        msg_print(opt_stopped_constraints_met, {i, last});
        print_newline();
      }
      return 0;
    }
  }
  if (report) report_last_iteration(last);
  return 0;
}

// Slot 197: command 771 optimizes (mode, last iteration, listing level, step reset,
// damping-weight reset); command 774 lists the derivative matrix.
int optimize_command() {
  if (int status = common_start_of_run()) return status;
  tolerance_tables_stale = 1;
  if (ccl_command == cmd_derivative_matrix) return derivative_listing();
  const int mode = argument_int(0), last = argument_int(1);
  int listing = argument_int(2);
  if (listing == 0) listing = 1;
  opt_conditions_record& c = conditions();
  if (argument_int(3) != 0) {
    for (int k = 0; k <= last_variable_index; ++k) {
      variable_record& v = variables[k];
      if (v.step < 0) continue;
      v.step = 0;
      if (c.derivative_increment != 0) {
        if (c.auto_steps) default_variable_step(v);
        else v.step = c.derivative_increment;
      }
    }
  }
  if (argument_int(4) != 0)
    for (int k = 0; k <= last_variable_index; ++k)
      if (variables[k].damping_weight > 0) variables[k].damping_weight = 1.0;
  evaluation_count = 0;
  msg_print(-2957);
  if (mode == 3) msg_print(-2959);
  // The last iteration with its words: a number in a field of three ran into the heading
  // from 100 on, and said nothing of what it counts.
  msg_print(-2958, {last});
  print_newline();
  last_step_valid = 0;
  print_column_headings(mode == 3 ? automatic_damping_rows : iteration_rows);
  if (mode == 3) c.damping = c.initial_damping;
  print_newline();
  evaluate_error_function();
  print_int3(0);
  print_step_line(mode == 1 ? 0 : c.damping);
  int status = 0;
  if (mode == 3 && error_function_sums.weight_sum != 0) {
    int i = 1;
    damped_end end = damped_end::last_iteration;
    status = damped_iterations(true, i, last, dls.start_values, step_vector, listing, end);
    if (status == 0) report_end(end, i - 1, last);
  } else {
    status = fixed_damping_loop(mode, last, listing, true);
  }
  if (status != 0) return status;
  last_step_valid = 1;
  if (pref_bool(pref_debug_mode)) print_formatted("%d error function evaluations\n", int(evaluation_count));
  return 0;
}

int reoptimize_compensators(int mode, int last) {
  if (int status = common_start_of_run()) return status;
  last_step_valid = 0;
  opt_conditions_record& c = conditions();
  if (mode == 3) c.damping = c.initial_damping;
  evaluate_error_function();
  int status = 0;
  if (mode == 3 && error_function_sums.weight_sum != 0) {
    int i = 1;
    damped_end end = damped_end::last_iteration;
    status = damped_iterations(false, i, last, dls.start_values, step_vector, 0, end);
  } else {
    status = fixed_damping_loop(mode, last, 0, false);
  }
  if (status != 0) return status;
  last_step_valid = 1;
  return 0;
}
