// Damped least squares: derivatives by finite differences, the damped normal equations
// with Lagrange multipliers for constraints, and the constraint-only step.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "numerics/numerics.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

dls_state dls;
std::uint8_t last_step_valid = 0;
std::vector<double> step_vector;
bool compensating = false;

namespace {

int variable_count() { return last_variable_index + 1; }

// Grows the constraint arrays by the preference-8 amount; false when memory runs out.
bool grow_constraints() {
  int grow = pref_int(pref_oprd_maxconops);
  if (grow <= 0) grow = 50;
  const int capacity = dls.constraint_capacity + grow;
  try {
    dls.constraint_rhs.resize(std::size_t(capacity));
    dls.constraint_multipliers.resize(std::size_t(capacity));
    work_matrix bigger;
    bigger.resize(capacity, variable_capacity);
    for (int r = 0; r < dls.constraint_capacity; ++r)
      std::copy(dls.constraint_derivatives[r], dls.constraint_derivatives[r] + variable_capacity, bigger[r]);
    dls.constraint_derivatives = std::move(bigger);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool had = dls.constraint_capacity > 0;
  dls.constraint_capacity = capacity;
  if (had) {
    print_text(format_message(msg_lookup(-3145, nullptr), {capacity}).c_str());
    print_newline();
  }
  return true;
}

bool allocate_work_arrays() {
  const int nv = variable_capacity, no = operand_capacity;
  try {
    for (auto* v : {&dls.gradient, &dls.saved_step, &dls.start_values, &dls.inverse_scales, &step_vector})
      v->assign(std::size_t(nv), 0.0);
    for (auto* v : {&dls.term_weights, &dls.term_residuals}) v->assign(std::size_t(no), 0.0);
    dls.normal_matrix.resize(nv, nv);
    dls.damped_matrix.resize(nv, nv);
    dls.damped_inverse.resize(nv, nv);
    dls.term_derivatives.resize(no, nv);
  } catch (const std::bad_alloc&) {
    return false;
  }
  dls.constraint_capacity = 0;
  return grow_constraints();
}

}  // namespace

std::vector<int> sorted_variable_indices() {
  std::vector<int> order;
  for (int k = first_sorted_variable; k >= 0; k = variables[k].next_sorted) order.push_back(k);
  if (int(order.size()) != variable_count()) {
    order_variables();
    order.clear();
    for (int k = first_sorted_variable; k >= 0; k = variables[k].next_sorted) order.push_back(k);
  }
  return order;
}

void setup_lens_quietly() {
  current_wavelength = 0;
  lens_setup();
}

int common_start_of_run() {
  if (last_variable_index < 0) return opt_no_variables;
  if (operand_count == 0) return opt_no_operands;
  if (const int status = check_opt_conditions(); status != 0) return status;
  // Arrays sized by the capacities of the tables they describe, made once.
  if (!dls.ready || int(step_vector.size()) != variable_capacity ||
      dls.term_weights.size() != std::size_t(operand_capacity)) {
    solver_free();
    if (!allocate_work_arrays()) return status_no_room;
    dls.ready = true;
  }
  // The spot diagram and the chief ray no longer describe the lens.
  ccl_flag_clear(flag_spot_diagram_valid);
  ccl_flag_clear(flag_chief_ray_valid);
  opt_conditions_record& c = conditions();
  if (c.damping == 0) c.damping = 0.001;
  if (c.initial_damping == 0) c.initial_damping = 1e-8;
  if (c.damping_scale == 0) c.damping_scale = 0.6158;
  if (c.stop_change == 0) c.stop_change = 0.01;
  return 0;
}

double effective_variable_step(const variable_record& v, double x) {
  if (v.step != 0) return std::fabs(v.step);
  if (std::fabs(x) > 2e-305) return 0.001 * std::fabs(x);
  variable_record copy = v;
  default_variable_step(copy);
  return copy.step;
}

void read_start_values(std::vector<double>& x0) {
  for (int k = 0; k <= last_variable_index; ++k)
    x0[std::size_t(k)] = read_variable_value(variables[k].type, variables[k].surface, variables[k].sub_index);
}

void write_values(const std::vector<double>& x0, const std::vector<double>* s) {
  for (const int k : sorted_variable_indices())
    write_variable_value(variables[k], x0[std::size_t(k)] + (s ? (*s)[std::size_t(k)] : 0.0));
  setup_lens_quietly();
}

void compute_derivatives() {
  for (int j = 0; j < 2 * operand_count; ++j)
    if (operand_nodes[std::size_t(j)].kind != 8) operand_nodes[std::size_t(j)].value = 0;
  if (!operands_ordered) order_operand_evaluation();
  evaluate_operands();
  dls.active_error_terms = dls.active_constraints = dls.inactive_constraints = 0;
  const opt_conditions_record& c = conditions();
  for (int i = 0; i < operand_count; ++i) {
    operand_record& r = operands[std::size_t(i)];
    r.saved_value = r.value;
    double w = r.kind == 1 ? 1.0 : (r.weight > 0 ? r.weight : 0.0);
    if (r.failed && c.zero_failed_weights) w = 0;
    r.active = w != 0;
    if (!r.active) continue;
    const int op = operand_nodes[std::size_t(2 * i + 1)].op;
    if (r.kind == 1) {
      if (std::fabs(r.value) >= c.constraint_tolerance || (op != 6 && op != 7)) {
        // A constraint that finds no room is left out of both passes.
        if (dls.active_constraints == dls.constraint_capacity && !grow_constraints()) {
          r.active = 0;
          continue;
        }
        dls.constraint_rhs[std::size_t(dls.active_constraints++)] = -r.value;
      } else {
        ++dls.inactive_constraints;
        r.active = 0;
      }
    } else if (r.kind == 0) {
      dls.term_weights[std::size_t(dls.active_error_terms)] = w;
      dls.term_residuals[std::size_t(dls.active_error_terms++)] = -r.value;
    }
  }
  // The largest change of each constraint over the variables' steps.
  std::vector<double> moved(std::size_t(dls.active_constraints), 0.0);
  for (const int v : sorted_variable_indices()) {
    variable_record& var = variables[v];
    const double dw = std::fabs(var.damping_weight);
    dls.inverse_scales[std::size_t(v)] = dw < 1e-12 ? 1e12 : 1 / dw;
    const double x0 = read_variable_value(var.type, var.surface, var.sub_index);
    const double h = effective_variable_step(var, x0);
    write_variable_value(var, x0 + h);
    current_wavelength = 0;
    ccl_flag_set(flag_perturbed_setup);
    lens_setup();
    evaluate_operands();
    ccl_flag_clear(flag_perturbed_setup);
    int row_c = 0, row_j = 0;
    for (int i = 0; i < operand_count; ++i) {
      const operand_record& r = operands[std::size_t(i)];
      if (!r.active) continue;
      const double d = (r.value - r.saved_value) * (1 / h);
      if (r.kind == 1) {
        moved[std::size_t(row_c)] = std::max(moved[std::size_t(row_c)], std::fabs(r.value - r.saved_value));
        dls.constraint_derivatives[row_c++][v] = d;
      }
      else if (r.kind == 0) dls.term_derivatives[row_j++][v] = d;
    }
    write_variable_value(var, x0);
  }
  setup_lens_quietly();
  // A constraint that a solve or pickup holds changes by rounding alone: its row is no
  // direction, and the constraint-only step would divide by that noise.
  // One that is met stays met whatever the step and leaves the equations; one that is not
  // is the cause the run reports.
  dls.immovable_constraint = -1;
  int row = 0, kept = 0;
  for (int i = 0; i < operand_count; ++i) {
    operand_record& r = operands[std::size_t(i)];
    if (!r.active || r.kind != 1) continue;
    const double noise = 1e-10 * (1 + std::fabs(r.saved_value) + std::fabs(r.target));
    const bool met = !r.failed && std::fabs(r.saved_value) < c.constraint_tolerance;
    if (!(moved[std::size_t(row)] > noise)) {
      if (met) {
        r.active = 0;
        ++dls.inactive_constraints;
        ++row;
        continue;
      }
      std::fill(dls.constraint_derivatives[row], dls.constraint_derivatives[row] + variable_count(), 0.0);
      if (dls.immovable_constraint < 0) dls.immovable_constraint = i;
    }
    if (kept != row) {
      std::copy(dls.constraint_derivatives[row], dls.constraint_derivatives[row] + variable_count(),
                dls.constraint_derivatives[kept]);
      dls.constraint_rhs[std::size_t(kept)] = dls.constraint_rhs[std::size_t(row)];
    }
    ++kept;
    ++row;
  }
  dls.active_constraints = kept;
}

int refuse_immovable_constraint() {
  const int i = dls.immovable_constraint;
  if (i < 0) return 0;
  const operand_record& r = operands[std::size_t(i)];
  const std::string name = r.name[0] ? std::string(r.name) : "O" + std::to_string(i + 1);
  if (operand_reads_missing_procedure(i))
    msg_format(opt_constraint_procedure_missing, {i + 1, name.c_str(), conditions().operand_procedure});
  else if (r.failed) msg_format(opt_constraint_not_computed, {i + 1, name.c_str()});
  else msg_format(opt_constraint_immovable, {i + 1, name.c_str()});
  return status_prepared;
}

bool penalty_applies() { return bounds_present && bounds_violated && conditions().penalty_weight > 0; }

void build_normal_equations() {
  const int n = variable_count(), m = dls.active_error_terms;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = 0;
      for (int r = 0; r < m; ++r)
        sum += dls.term_weights[std::size_t(r)] * dls.term_derivatives[r][i] * dls.term_derivatives[r][j];
      dls.normal_matrix[i][j] = dls.normal_matrix[j][i] = sum;
    }
    double g = 0;
    for (int r = 0; r < m; ++r)
      g += dls.term_weights[std::size_t(r)] * dls.term_derivatives[r][i] * dls.term_residuals[std::size_t(r)];
    dls.gradient[std::size_t(i)] = g;
  }
  if (penalty_applies()) {
    const double p = conditions().penalty_weight;
    for (int i = 0; i < n; ++i) {
      if (variables[i].bound_state != -1) continue;
      dls.normal_matrix[i][i] += p;
      dls.gradient[std::size_t(i)] += p * variables[i].bound_violation;
    }
  }
  dls.normal_equations_ready = true;
}

namespace {

void make_damped(int n) {
  const double d = conditions().damping;
  for (int i = 0; i < n; ++i) {
    std::copy(dls.normal_matrix[i], dls.normal_matrix[i] + n, dls.damped_matrix[i]);
    const double a = (1 + d * std::fabs(variables[i].damping_weight)) * dls.normal_matrix[i][i];
    dls.damped_matrix[i][i] = std::max(1e-12, a);
  }
}

int lu_status(int status) { return status < 0 ? status_no_room : opt_no_equations; }

// The SVD form of the constraint-only step: minimum scaled norm with C s = c.
int constraint_svd_step(std::vector<double>& s, double cutoff, const std::vector<double>& c) {
  const int n = variable_count(), m = dls.active_constraints;
  if (n < m) return opt_too_many_constraints;
  work_matrix P;
  P.resize(n, n);
  for (int k = 0; k < m; ++k)
    for (int i = 0; i < n; ++i) P[k][i] = dls.inverse_scales[std::size_t(i)] * dls.constraint_derivatives[k][i];
  const int status = svd_decompose(P.pointers(), n, n, 1);
  if (status < 0) return status_no_room;
  if (status > 0) return opt_no_equations;
  std::vector<double> rhs(static_cast<std::size_t>(n), 0.0), x(static_cast<std::size_t>(n), 0.0);
  std::copy(c.begin(), c.begin() + m, rhs.begin());
  dls.svd_cutoff = svd_solve(cutoff, rhs.data(), x.data());
  for (int i = 0; i < n; ++i) s[std::size_t(i)] = x[std::size_t(i)] * dls.inverse_scales[std::size_t(i)];
  return 0;
}

int constraint_lu_step(std::vector<double>& s, const std::vector<double>& c) {
  const int n = variable_count(), m = dls.active_constraints;
  dls.constraint_method = 1;
  if (n < m) return opt_too_many_constraints;
  work_matrix M;
  M.resize(m, m);
  for (int k = 0; k < m; ++k)
    for (int l = 0; l < m; ++l) {
      double sum = 0;
      for (int i = 0; i < n; ++i)
        sum += dls.inverse_scales[std::size_t(i)] * dls.constraint_derivatives[k][i] * dls.constraint_derivatives[l][i];
      M[k][l] = sum;
    }
  const int status = lu_decompose(M.pointers(), m, 1);
  if (status < 0) return status_no_room;
  if (status > 0) {
    dls.constraint_method = 2;
    return constraint_svd_step(s, 0, c);
  }
  std::vector<double> mu(static_cast<std::size_t>(m));
  lu_solve(c.data(), mu.data());
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int k = 0; k < m; ++k) sum += dls.constraint_derivatives[k][i] * mu[std::size_t(k)];
    s[std::size_t(i)] = dls.inverse_scales[std::size_t(i)] * sum;
  }
  return 0;
}

}  // namespace

int solve_damped_step(std::vector<double>& s) {
  const int n = variable_count(), m = dls.active_constraints;
  if (m > 0) {
    if (int status = refuse_immovable_constraint()) return status;
  }
  if (m == 0) {
    if (!dls.normal_equations_ready) return opt_no_equations;
    make_damped(n);
    int status = lu_decompose(dls.damped_matrix.pointers(), n, 1);
    if (status == 0) {
      lu_solve(dls.gradient.data(), s.data());
      return 0;
    }
    if (status < 0) return status_no_room;
    // Equal derivative columns without damping: the least-squares step of the SVD.
    make_damped(n);
    status = svd_decompose(dls.damped_matrix.pointers(), n, n, 1);
    if (status != 0) return lu_status(status);
    svd_solve(0, dls.gradient.data(), s.data());
    return 0;
  }
  if (!dls.normal_equations_ready) return constraint_lu_step(s, dls.constraint_rhs);
  if (n < m) return opt_no_equations;
  make_damped(n);
  int status = lu_decompose(dls.damped_matrix.pointers(), n, 1);
  if (status != 0) return lu_status(status);
  // B inverse has its own buffer: J's rows may be fewer than the variables.
  lu_invert(dls.damped_inverse.pointers());
  work_matrix& Bi = dls.damped_inverse;
  work_matrix& C = dls.constraint_derivatives;
  work_matrix CB;
  CB.resize(m, n);
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += C[k][i] * Bi[i][j];
      CB[k][j] = sum;
    }
  work_matrix M;
  M.resize(m, m);
  std::vector<double> rhs(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) {
    for (int l = 0; l < m; ++l) {
      double sum = 0;
      for (int j = 0; j < n; ++j) sum += CB[k][j] * C[l][j];
      M[k][l] = sum;
    }
    double cbg = 0;
    for (int j = 0; j < n; ++j) cbg += CB[k][j] * dls.gradient[std::size_t(j)];
    rhs[std::size_t(k)] = dls.constraint_rhs[std::size_t(k)] - cbg;
  }
  status = lu_decompose(M.pointers(), m, 1);
  if (status != 0) return lu_status(status);
  lu_solve(rhs.data(), dls.constraint_multipliers.data());
  std::vector<double> h(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    double sum = dls.gradient[std::size_t(j)];
    for (int k = 0; k < m; ++k) sum += C[k][j] * dls.constraint_multipliers[std::size_t(k)];
    h[std::size_t(j)] = sum;
  }
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += Bi[i][j] * h[std::size_t(j)];
    s[std::size_t(i)] = sum;
  }
  return 0;
}

void correct_constraints(const std::vector<double>& x0, std::vector<double>& s) {
  const int n = variable_count(), m = dls.active_constraints;
  if (m == 0) return;
  // The constraints the derivatives were taken for, in their rows' order, as the step left
  // them.
  std::vector<double> missed;
  for (int i = 0; i < operand_count; ++i) {
    const operand_record& r = operands[std::size_t(i)];
    if (r.active && r.kind == 1) missed.push_back(-r.value);
  }
  if (int(missed.size()) != m) return;
  const error_function_state stepped = error_function_sums;
  std::vector<double> correction(s.size(), 0.0);
  const int method = dls.constraint_method;
  const double cutoff = dls.svd_cutoff;
  const int status = constraint_lu_step(correction, missed);
  dls.constraint_method = method;
  dls.svd_cutoff = cutoff;
  if (status != 0) return;
  std::vector<double> corrected(s);
  for (int i = 0; i < n; ++i) corrected[std::size_t(i)] += correction[std::size_t(i)];
  write_values(x0, &corrected);
  evaluate_error_function();
  if (error_function_sums.constraint_sum < stepped.constraint_sum) {
    std::copy(corrected.begin(), corrected.begin() + n, s.begin());
    return;
  }
  write_values(x0, &s);
  error_function_sums = stepped;
}

int constraint_step(std::vector<double>& x0, std::vector<double>& s, int listing) {
  read_start_values(x0);
  setup_lens_quietly();
  dls.constraint_method = 1;
  const double k0 = error_function_sums.constraint_sum;
  const int n = variable_count();
  if (dls.active_constraints == 0) {
    if (dls.inactive_constraints == 0) return opt_no_constraints;
    // Every constraint is met: the step that keeps them met is no step at all.
    msg_box(-3056);
    std::fill(s.begin(), s.begin() + n, 0.0);
  } else if (int status = refuse_immovable_constraint()) {
    return status;
  } else if (int status2 = constraint_lu_step(s, dls.constraint_rhs)) {
    return status2;
  }
  write_values(x0, &s);
  evaluate_error_function();
  if (dls.active_constraints == 0 || error_function_sums.constraint_sum <= 100 * k0) return 0;
  // The constraints got much worse: retry with fewer singular values while that helps.
  for (;;) {
    if (listing == 2) {
      msg_print(-2955);
      print_step_line(0);
    }
    std::copy(s.begin(), s.begin() + n, dls.saved_step.begin());
    const double k_prev = error_function_sums.constraint_sum;
    const double cut_prev = dls.svd_cutoff;
    write_values(x0, nullptr);
    int status = 0;
    if (dls.constraint_method == 1) {
      dls.constraint_method = 2;
      status = constraint_svd_step(s, 0, dls.constraint_rhs);
    } else {
      status = constraint_svd_step(s, dls.svd_cutoff, dls.constraint_rhs);
    }
    if (status) return status;
    write_values(x0, &s);
    evaluate_error_function();
    if (error_function_sums.constraint_sum > k_prev || dls.svd_cutoff == cut_prev) break;
  }
  std::copy(dls.saved_step.begin(), dls.saved_step.begin() + n, s.begin());
  write_values(x0, &s);
  evaluate_error_function();
  return 0;
}
