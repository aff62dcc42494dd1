// Operand values and the error function: the evaluation chain, one run of the operand
// procedure per pass, the two-term arithmetic and the weighted sums.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "optimize/tolerance_analysis.h"
#include "textout/textout.h"

// Turns the stored operands into values and those values into one error figure.
// evaluate_error_function clears the sums, orders the nodes if operands_ordered is false, has
// evaluate_operands fill nodes and records, then adds up weighted squares. Operand i owns nodes 2i
// and 2i+1, which combine joins by the op of the second. Reference nodes read records computed
// earlier in the same pass, so operands are taken in ascending index. The outcome stays in
// error_function_sums, where shown_error and shown_constraint_error read it.
error_function_state error_function_sums{};
std::uint32_t evaluation_count = 0;

namespace {

int operand_chain_head = -1;

// Results the procedure did not write keep this value, so their terms fail instead of
// reading what an earlier run left.
const double unwritten_result = std::numeric_limits<double>::quiet_NaN();

// A second op of 0, the one-term operand, falls to the default and gives the first value alone,
// negated when a.op is 1. Ops 6 and 7 are one-sided: op 6 gives 0 for 5 against 8 but 2 for 10
// against 8, so only the excess counts.
double combine(const operand_node& a, const operand_node& b) {
  const double x = a.value, y = b.value;
  const double sx = a.op == 1 ? -x : x;
  switch (b.op) {
    case 1: return sx - y;
    case 2: return sx + y;
    case 3: return sx * y;
    case 4: return y == 0 ? (a.op == 1 ? -infinite_operand_value : infinite_operand_value) : sx / y;
    case 5:
      if (x == 0) return 0;
      if (y == 0) return 1;
      // A negative base has a real power only for a whole exponent: -2 to the power 3 gives -8,
      // while -2 to the power 0.5 yields infinite_operand_value instead of a NaN.
      if (sx > 0 || std::floor(std::fabs(y)) == std::fabs(y)) return std::pow(sx, y);
      return infinite_operand_value;
    case 6: return y > sx ? 0 : sx - y;
    case 7: return sx > y ? 0 : sx - y;
    default: return sx;
  }
}

}  // namespace

void order_operand_evaluation() {
  if (operand_count == 0) return;
  const int W = pref_int(pref_max_wavelengths), S = pref_int(pref_max_surfaces);
  const int V = W * S, C = operand_capacity;
  std::vector<int> order;
  int group_open = -1;
  for (int j = 0; j < 2 * operand_count; ++j) {
    operand_node& n = operand_nodes[std::size_t(j)];
    n.fresh = 1;
    if (n.kind == 0) continue;
    // Kinds 7 to 11 get rising keys, so the sort groups them in that order, and being stable it
    // keeps store order within a kind. With 3 wavelengths, 100 surfaces and capacity 300 the keys
    // are 300, 351, 651, 951 and 1251. Other kinds keep the key they already have.
    switch (n.kind) {
      case 7: n.order_key = V; break;
      case 8: n.order_key = V + 51; break;
      case 9: n.order_key = V + C + 51; break;
      case 10: n.order_key = V + 2 * C + 51; break;
      case 11: n.order_key = V + 3 * C + 51; break;
      default: break;
    }
    if (j % 2 == 0 && n.kind == 9 && group_open < 0) group_open = j;
    if (j % 2 == 0 && n.kind == 11 && group_open >= 0) {
      // Counts the operands strictly between the pair: opened at index 2 (j = 4) and closed at
      // index 6 (j = 12) gives 6 - 3 = 3, stored at both ends.
      const int between = j / 2 - (group_open / 2 + 1);
      operand_nodes[std::size_t(group_open)].index_a = n.index_a = between;
      group_open = -1;
    }
    order.push_back(j);
  }
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return operand_nodes[std::size_t(a)].order_key < operand_nodes[std::size_t(b)].order_key;
  });
  operand_chain_head = order.empty() ? -1 : order.front();
  for (std::size_t k = 0; k < order.size(); ++k)
    operand_nodes[std::size_t(order[k])].next = k + 1 < order.size() ? order[k + 1] : -1;
  // The flag is not raised while the sheet is open, so each evaluation orders again and picks up
  // edits.
  if (!ccl_flag_test(flag_operands_sheet_open)) operands_ordered = true;
  if (pref_bool(pref_diagnostic_switch)) {
    msg_print(-2953);
    print_newline();
    for (int j = operand_chain_head; j >= 0; j = operand_nodes[std::size_t(j)].next) {
      const operand_node& n = operand_nodes[std::size_t(j)];
      print_formatted(" %-4d%-4d%-4d%-4d%-4d%-4d%-4d%-4d%-10d%-11s%f\n", j, n.kind, n.code, n.index_c, n.index_d,
                      n.index_a, n.index_b, n.configuration, n.order_key, operands[std::size_t(j / 2)].name, n.value);
    }
  }
}

namespace {

// While compensators are re-optimized for a tolerance, an error term measures how far its
// nodes moved from their values on the unperturbed lens, so the compensators drive the
// lens back to its nominal state rather than to the targets.
double combine_from_nominal(int i, const operand_node& a, const operand_node& b) {
  const operand_record& r = operands[std::size_t(i)];
  // Only weighted error terms with both nominal values on record are measured this way. A node now
  // at 10.2 that was 10 counts as 0.2. The subtraction works on copies, so the stored node values
  // stay absolute.
  if (r.kind != 0 || r.weight <= 0 || nominal_node_values.size() < std::size_t(2 * i + 2)) return combine(a, b);
  operand_node na = a, nb = b;
  na.value -= nominal_node_values[std::size_t(2 * i)];
  nb.value -= nominal_node_values[std::size_t(2 * i + 1)];
  return combine(na, nb);
}

}  // namespace

bool operand_reads_missing_procedure(int i) {
  if (i < 0 || i >= operand_count) return false;
  const bool reads = operand_nodes[std::size_t(2 * i)].kind == 7 ||
                     (operand_nodes[std::size_t(2 * i + 1)].op != 0 && operand_nodes[std::size_t(2 * i + 1)].kind == 7);
  return reads && !operand_procedure_callable(conditions().operand_procedure);
}

void report_missing_operand_procedure() {
  for (int i = 0; i < operand_count; ++i) {
    if (!operand_reads_missing_procedure(i)) continue;
    msg_print(opt_procedure_missing, {conditions().operand_procedure});
    print_newline();
    return;
  }
}

void evaluate_operands() {
  // The walk: the procedure runs once when the chain holds results of it; every result
  // term then reads its element, and fails when the run failed or left it unwritten.
  bool wants_results = false;
  for (int j = operand_chain_head; j >= 0; j = operand_nodes[std::size_t(j)].next)
    if (operand_nodes[std::size_t(j)].kind == 7) wants_results = true;
  int status = 0;
  if (wants_results) {
    std::fill(std::begin(operand_results), std::end(operand_results), unwritten_result);
    const char* procedure = conditions().operand_procedure;
    // A procedure that cannot be called leaves the results as NaN, so its terms fail below just as
    // after a failed run.
    status = operand_procedure_callable(procedure) ? ccl_execute_string(procedure, 0) : status_cancelled;
  }
  for (int j = 0; j < 2 * operand_count; ++j) {
    operand_node& n = operand_nodes[std::size_t(j)];
    n.failed = 0;
    if (n.kind != 7) continue;
    const double r = n.code >= 0 && n.code < operand_result_count ? operand_results[n.code] : unwritten_result;
    n.failed = status != 0 || std::isnan(r);
    n.value = n.failed ? 0 : r;
  }
  for (int i = 0; i < operand_count; ++i) {
    operand_record& r = operands[std::size_t(i)];
    operand_node& a = operand_nodes[std::size_t(2 * i)];
    operand_node& b = operand_nodes[std::size_t(2 * i + 1)];
    for (operand_node* n : {&a, &b}) {
      if (n->kind != 10) continue;
      // The source has to be an earlier operand, which store_operand enforces, so its record
      // already holds this pass's value. A failure there carries over to this operand.
      const operand_record& source = operands[std::size_t(n->code)];
      n->value = source.value;
      n->failed = source.failed;
    }
    r.failed = 0;
    if (a.failed || (b.op != 0 && b.failed)) {
      r.failed = 1;
      r.value = failed_operand_value;
      continue;
    }
    r.value = compensating ? combine_from_nominal(i, a, b) : combine(a, b);
    // Ops 6 and 7 already give the distance past their limit, so the target comes off only for
    // other constraints: 12.5 against a target of 12 leaves 0.5.
    if (r.kind == 1 && b.op != 6 && b.op != 7) r.value -= r.target;
  }
}

void evaluate_error_function() {
  error_function_state& e = error_function_sums;
  e = {};
  if (operand_count == 0) return;
  for (int j = 0; j < 2 * operand_count; ++j) {
    operand_node& n = operand_nodes[std::size_t(j)];
    if (n.kind != 8) n.value = 0;
  }
  if (!operands_ordered) order_operand_evaluation();
  evaluate_operands();
  if (bounds_present) {
    bounds_violated = 0;
    for (int k = 0; k <= last_variable_index; ++k) check_variable_bounds(variables[k]);
  }
  const opt_conditions_record& c = conditions();
  for (int i = 0; i < operand_count; ++i) {
    const operand_record& r = operands[std::size_t(i)];
    double w = r.kind == 1 ? 1.0 : r.weight;
    if (r.kind != 1 && !(w > 0)) continue;
    if (r.failed && c.zero_failed_weights) w = 0;
    if (w == 0) continue;
    // A value this close to zero adds no square, yet its weight still counts in the divisor.
    const bool counts = std::fabs(r.value) > 1e-40;
    if (r.kind == 1) {
      e.constraint_weight_sum += w;
      if (counts) e.constraint_sum += w * r.value * r.value;
    } else if (r.kind == 0) {
      e.weight_sum += w;
      if (counts) e.error_sum += w * r.value * r.value;
    }
  }
  if (bounds_present && bounds_violated && c.penalty_weight > 0) {
    for (int k = 0; k <= last_variable_index; ++k)
      if (variables[k].bound_state == -1)
        e.bound_penalty += c.penalty_weight * variables[k].bound_violation * variables[k].bound_violation;
    // Added before the division below, so the penalty is scaled by the weight sum too, while
    // bound_penalty keeps the undivided figure.
    e.error_sum += e.bound_penalty;
  }
  if (!c.plain_sum) {
    // Makes a weighted mean: weights 1 and 3 with values 0.2 and 0.1 give 0.07 / 4 = 0.0175, which
    // shown_error turns into about 0.132. The tests avoid dividing by a zero weight sum.
    if (e.weight_sum > 0) e.error_sum /= e.weight_sum;
    if (e.constraint_weight_sum != 0) e.constraint_sum /= e.constraint_weight_sum;
  }
  ++evaluation_count;
}

double shown_error() {
  const double e = error_function_sums.error_sum;
  return conditions().plain_sum ? e : std::sqrt(e);
}

double shown_constraint_error() {
  const double k = error_function_sums.constraint_sum;
  return conditions().plain_sum ? k : std::sqrt(k);
}
