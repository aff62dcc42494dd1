// The optimizer's blocks of a lens file: its conditions, variables and operands.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "lens/lens.h"
#include "base/base.h"
#include "lensfiles/lensfiles.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"

namespace {

constexpr int msg_unmet_constraints = -1497;

// A file's rows may change the lens after its variables were entered: each variable takes its
// value from the lens as read, and the operands their order of evaluation. Constraints that
// come with values of their own are pointed out.
void settle_variables_and_operands() {
  for (int v = 0; v <= last_variable_index; ++v) {
    variable_record& r = variables[v];
    r.value = read_variable_value(r.type, r.surface, r.sub_index);
  }
  bool unmet = false;
  for (int k = 0; k < operand_count; ++k) {
    const operand_record& o = operands[static_cast<std::size_t>(k)];
    if (o.kind == 1 && o.value != 0) unmet = true;
  }
  order_operand_evaluation();
  if (unmet) sink::msg_box(msg_unmet_constraints, {});
}

// The variables, operands and conditions as they are, for a refused file to leave them so.
struct optimizer_data {
  std::vector<variable_record> variables;
  std::int32_t last_variable = -1, rows = 1, first_sorted = -1;
  std::uint8_t bounds_present = 0, bounds_violated = 0, last_step_valid = 0;
  std::vector<operand_record> operands;
  std::vector<operand_node> nodes;
  int count = 0, capacity = 0, next_number = 1;
  bool ordered = false;
  bool has_conditions = false;
  opt_conditions_record conditions{};
};

std::function<void()> keep_optimizer_data() {
  auto kept = std::make_shared<optimizer_data>();
  optimizer_data& k = *kept;
  if (variables) k.variables.assign(variables, variables + variable_capacity);
  k.last_variable = last_variable_index;
  k.rows = variable_rows;
  k.first_sorted = first_sorted_variable;
  k.bounds_present = bounds_present;
  k.bounds_violated = bounds_violated;
  k.last_step_valid = last_step_valid;
  k.operands = operands;
  k.nodes = operand_nodes;
  k.count = operand_count;
  k.capacity = operand_capacity;
  k.next_number = next_operand_number;
  k.ordered = operands_ordered;
  k.has_conditions = opt_conditions != nullptr;
  if (opt_conditions) k.conditions = *opt_conditions;
  return [kept] {
    const optimizer_data& k = *kept;
    if (variables) std::copy_n(k.variables.begin(), std::min<std::size_t>(k.variables.size(), std::size_t(variable_capacity)), variables);
    last_variable_index = k.last_variable;
    variable_rows = k.rows;
    first_sorted_variable = k.first_sorted;
    bounds_present = k.bounds_present;
    bounds_violated = k.bounds_violated;
    last_step_valid = k.last_step_valid;
    operands = k.operands;
    operand_nodes = k.nodes;
    operand_count = k.count;
    operand_capacity = k.capacity;
    next_operand_number = k.next_number;
    operands_ordered = k.ordered;
    if (k.has_conditions && opt_conditions) *opt_conditions = k.conditions;
    update_optimization_flags();
  };
}

}  // namespace

void register_optimize_lens_file_blocks() {
  register_lens_file_blocks({&opt_condition_rows, &variable_block_rows, &operand_block_rows,
                             &settle_variables_and_operands, &keep_optimizer_data});
}
