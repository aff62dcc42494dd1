// The optimizer's work arrays and step state, shared by the derivative pass, the step
// solvers, the iteration control and the commands.
#pragma once

#include <cstdint>
#include <vector>

// A rows x columns matrix of doubles with the row pointers the solvers take.
struct work_matrix {
  std::vector<double> data;
  std::vector<double*> rows;
  int row_count = 0, column_count = 0;

  void resize(int r, int c) {
    data.assign(std::size_t(r) * std::size_t(c), 0.0);
    rows.resize(std::size_t(r));
    for (int i = 0; i < r; ++i) rows[std::size_t(i)] = data.data() + std::size_t(i) * std::size_t(c);
    row_count = r;
    column_count = c;
  }
  double* operator[](int i) { return rows[std::size_t(i)]; }
  double** pointers() { return rows.data(); }
};

struct dls_state {
  bool ready = false;
  int constraint_capacity = 0;
  std::vector<double> constraint_rhs, constraint_multipliers, gradient, saved_step, start_values, inverse_scales,
      term_weights, term_residuals;
  work_matrix constraint_derivatives, normal_matrix, damped_matrix, damped_inverse, term_derivatives;
  int active_error_terms = 0, active_constraints = 0, inactive_constraints = 0;
  bool normal_equations_ready = false;
  int constraint_method = 1;
  double svd_cutoff = 0;
  // The first constraint off its target that no variable moves (its operand's index), or
  // -1: no step can meet it, and the equations say nothing of the step.
  int immovable_constraint = -1;
};

extern dls_state dls;
// The escape poll of the optimizer's Esc check (the platform's, or a test's).
extern bool (*opt_escape_poll)();

// Variables in evaluation order (indices into the table).
std::vector<int> sorted_variable_indices();
int common_start_of_run();
void compute_derivatives();
void build_normal_equations();
bool penalty_applies();
int solve_damped_step(std::vector<double>& s);
// 0, or status_prepared after saying which constraint no variable moves, and why.
int refuse_immovable_constraint();
// After a trial step s from x0 (the lens set up and evaluated there): the constraints met
// again along their derivatives, so that the error function judges the step and not the
// curvature of the constraints across it. s takes the correction when it brings the
// constraints nearer; the lens stands at x0 + s, evaluated.
void correct_constraints(const std::vector<double>& x0, std::vector<double>& s);
int constraint_step(std::vector<double>& x0, std::vector<double>& s, int listing);
// How a run of damped iterations ended: after its last iteration, or before it because the
// error function changed by less than the stop change in two iterations in a row, the last
// of them one in which no step lowered it even with the damping past 10000.
enum class damped_end { last_iteration, small_change, no_lower_step };
int damped_iterations(bool report, int& i, int last, std::vector<double>& x0, std::vector<double>& s, int listing,
                      damped_end& end);
// The step loop of modes 1 and 2 (and of mode 3 without error terms): 0 or a status.
int fixed_damping_loop(int mode, int last, int listing, bool report);
double merit();
void read_start_values(std::vector<double>& x0);
void write_values(const std::vector<double>& x0, const std::vector<double>* s);
int escape_check(const std::vector<double>& x0);
void print_step_line(double damping);
