// The optimizer's blocks of a lens file: its conditions, variables and operands.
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

}  // namespace

void register_optimize_lens_file_blocks() {
  register_lens_file_blocks(
      {&opt_condition_rows, &variable_block_rows, &operand_block_rows, &settle_variables_and_operands});
}
