#include "ccl/ccl.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_builtins.h"
#include "paraxial/paraxial_setup_values.h"

void register_paraxial_builtins() {
  ccl_builtin_table[125] = &paraxial_trace_listing;
  ccl_builtin_table[126] = &paraxial_constants_command;
  ccl_builtin_table[127] = &scale_lens_command;
  ccl_builtin_table[128] = &paraxial_listing_command;
  ccl_builtin_table[129] = &aberration_listing_command;
  ccl_builtin_table[132] = &setup_listing_command;
  ccl_builtin_table[133] = &astigmatic_beam_command;
}
