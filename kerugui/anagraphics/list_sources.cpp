// The choice lists of the analysis commands that the run time fills through built-in slots:
// each loads a descriptor's list and, for four of them, offers the item reading 1 first.
#include "anagraphics/anagraphics.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

int fill_choice_lists_656_657() { return ccl_list_selecting_one(656, 657); }
int fill_choice_lists_1043_1044() { return ccl_list_selecting_one(1043, 1044); }
int fill_choice_lists_1046_1047() { return ccl_list_selecting_one(1046, 1047); }
int fill_choice_lists_1052_1053() { return ccl_list_selecting_one(1052, 1053); }

int fill_choice_list_1048() {
  ccl_load_argument_list(1048);
  // An afocal system is offered only the first choice.
  if (afocal_mode && ccl_list_count > 1) ccl_list_count = 1;
  return 0;
}
