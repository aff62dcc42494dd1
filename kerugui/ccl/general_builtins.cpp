// Start-up and reset of the general built-ins as one group.

#include "ccl/builtin_registry.h"
#include "ccl/general_builtins.h"

void register_general_builtins() {
  register_print_builtins();
  register_script_builtins();
  register_debug_prompt();
  register_string_builtins();
  register_math_builtins();
  register_sort_builtins();
  register_fft_builtins();
  register_linear_builtins();
  register_array_builtins();
  register_spline_builtins();
  register_file_builtins();
  register_scan_builtins();
}

void reset_general_builtins() {
  reset_file_slots();
  reset_string_builtins();
  reset_script_builtins();
}
