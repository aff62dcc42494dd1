// The tolerance built-ins.
#include "ccl/ccl.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_builtins.h"
#include "optimize/tolerance_internal.h"

namespace {

int surface_listing_command() {
  list_surface_tolerances(listing_range());
  return 0;
}

int element_listing_command() { return list_element_tolerances(listing_range()); }

}  // namespace

void register_tolerance_builtins() {
  ccl_builtin_table[271] = &surface_listing_command;
  ccl_builtin_table[273] = &element_listing_command;
  register_sensitivity_builtins();
  register_tolerance_sheet_builtins();
}
