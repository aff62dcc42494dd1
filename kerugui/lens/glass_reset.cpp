#include "lens/glass_reset.h"

#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"
#include "lens/model_glass.h"
#include "lens/test_glass_list.h"

void reset_glass_subsystem() {
  close_glass_catalogs();
  reset_glass_table();
  reset_model_glass();
  reset_test_glass_list();
  set_glass_aliases({});
  reset_glass_output();
}
