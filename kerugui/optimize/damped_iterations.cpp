// The iteration control of damped least squares: trial steps, the damping raised until
// the merit falls and lowered while it keeps falling, the stop test and the Esc check.
#include <algorithm>
#include <cmath>

#include "Platform/Messages.h"
#include "base/base.h"
#include "lens/lens.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

bool (*opt_escape_poll)() = &platform::poll_escape;

double merit() {
  return conditions().penalty_weight * error_function_sums.constraint_sum + error_function_sums.error_sum;
}

// "%3d" with the iteration (three blanks on a trial's line), then real fields (a blank and
// eleven characters) of the damping, the error function, the constraints and, for damped
// iterations, the change of the error function in per cent.
const column_layout iteration_rows{
    "optimization", {{0, -2960}}, "[ 0-9]{3} ", {{"ITER", 4}, {"DAMPING", 11}, {"ERROR", 12}, {"CONSTRAINTS", 12}}};
const column_layout automatic_damping_rows{
    "optimization with automatic damping",
    {{0, -2960}, {0, -2961}},
    "[ 0-9]{3} ",
    {{"ITER", 4}, {"DAMPING", 11}, {"ERROR", 12}, {"CONSTRAINTS", 12}, {"CHANGE", 12}}};

void print_step_line(double damping) {
  print_real_field(damping);
  print_real_field(shown_error());
  print_real_line(shown_constraint_error());
}

int escape_check(const std::vector<double>& x0) {
  if (!pref_bool(pref_check_escape) || !opt_escape_poll || !opt_escape_poll()) return 0;
  // Between the compensator iterations of a tolerance run Esc stops the run outright: the
  // run puts the lens back and prints nothing more.
  if (!compensating && msg_confirm(-3100) == 0) return 0;
  write_values(x0, nullptr);
  return status_cancelled;
}

namespace {

double rooted(double m) { return conditions().plain_sum ? m : std::sqrt(m); }

// One trial at the current damping from x0: solve, apply, evaluate, list, Esc check.
int trial(std::vector<double>& x0, std::vector<double>& s, int listing) {
  write_values(x0, nullptr);
  if (int status = solve_damped_step(s)) {
    if (status == status_cancelled) write_values(x0, nullptr);
    return status;
  }
  write_values(x0, &s);
  evaluate_error_function();
  correct_constraints(x0, s);
  if (listing == 2) {
    print_blanks(3);
    print_step_line(conditions().damping);
  }
  return escape_check(x0);
}

void derivatives_and_equations(int i) {
  compute_derivatives();
  opt_conditions_record& c = conditions();
  if (i == 1 && c.derivative_scaling) {
    for (const int v : sorted_variable_indices()) {
      if (variables[v].damping_weight <= 0) continue;
      double sum = 0;
      for (int r = 0; r < dls.active_error_terms; ++r) sum += dls.term_derivatives[r][v] * dls.term_derivatives[r][v];
      variables[v].damping_weight = std::sqrt(sum);
    }
  }
  if (bounds_present) {
    bounds_violated = 0;
    for (int k = 0; k <= last_variable_index; ++k) check_variable_bounds(variables[k]);
  }
  if (!penalty_applies() && dls.active_error_terms == 0) dls.normal_equations_ready = false;
  else build_normal_equations();
}

}  // namespace

int damped_iterations(bool report, int& i, int last, std::vector<double>& x0, std::vector<double>& s, int listing,
                      damped_end& end) {
  end = damped_end::last_iteration;
  opt_conditions_record& c = conditions();
  double previous = rooted(merit());
  int slow = 0;
  double d = c.damping;
  while (i <= last) {
    d = c.damping;
    const double q = c.damping_scale, m0 = merit();
    const error_function_state e0 = error_function_sums;
    derivatives_and_equations(i);
    read_start_values(x0);
    if (int status = trial(x0, s, listing)) return status;
    bool kept = true;
    if (m0 - merit() < 1e-40) {
      // Raise the damping until the merit falls; past 10000 the lens stays as it was.
      const double d0 = d;
      for (;;) {
        if (d > 10000) {
          write_values(x0, nullptr);
          error_function_sums = e0;
          d = d0;
          kept = false;
          break;
        }
        d *= 10;
        c.damping = d;
        if (int status = trial(x0, s, listing)) return status;
        if (m0 - merit() >= 1e-40) break;
      }
    }
    if (kept) {
      // Lower the damping while the merit keeps falling, at most 99 times.
      for (int k = 0; k < 99; ++k) {
        const double best_d = d, best_m = merit();
        const error_function_state best_e = error_function_sums;
        const int n = last_variable_index + 1;
        std::copy(s.begin(), s.begin() + n, dls.saved_step.begin());
        d = std::max(1e-12, q * d);
        c.damping = d;
        if (int status = trial(x0, s, listing)) return status;
        if (best_m - merit() < 1e-40) {
          std::copy(dls.saved_step.begin(), dls.saved_step.begin() + n, s.begin());
          write_values(x0, &s);
          error_function_sums = best_e;
          d = best_d;
          break;
        }
      }
    }
    c.damping = d;
    const double current = rooted(merit());
    const double p = previous > 0 ? (previous - current) * 100 / previous : 0;
    if (report && listing != 0) {
      print_int3(i);
      print_real_field(d);
      print_real_field(shown_error());
      print_real_field(shown_constraint_error());
      print_real_line(p);
    }
    slow = p < c.stop_change ? slow + 1 : 0;
    previous = current;
    ++i;
    if (slow >= 2) {
      if (i <= last) end = kept ? damped_end::small_change : damped_end::no_lower_step;
      break;
    }
  }
  return 0;
}
