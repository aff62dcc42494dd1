// Variables by their number outside a variable block, as the lens sheet and the glass
// commands change them through the "Add_variable_in_spreadsheet" procedure.
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"

namespace {

constexpr int cmd_variable_delete = 764;

}  // namespace

// Slot 281: command 764 deletes variable n, the later ones moving up; command 765 makes a
// surface's datum variable n, in every configuration or (switch 1) the current one. The
// block around either puts the evaluation order and the lens set-up right again.
int variable_by_number_command() {
  if (int status = allocate_variables()) return status;
  variable_arguments a{};
  a.number = argument_int(0);
  if (ccl_command == cmd_variable_delete) {
    a.action = 1;
  } else {
    a.surface = argument_int(1);
    a.configuration = argument_int(2) != 0 ? current_configuration : 0;
    a.code = argument_int(3);
    a.lower = argument_double(4);
    a.upper = argument_double(5);
    // Bounds that are no number would be written into the lens file, which refuses them.
    if (value_not_finite_refused("variable_set", a.lower) || value_not_finite_refused("variable_set", a.upper))
      return status_prepared;
    a.weight = 1.0;
  }
  open_variable_block();
  const int status = add_variable(a);
  end_optimization_block(770, false);
  return status;
}
