#include "lens/lens_reset.h"

#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/preference_effects.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "numerics/memory.h"

void reset_lens_database() {
  free_lens();
  free_pref_store();
  reset_preference_effects();
  reset_lens_level_data();
  setup_surface = 0;
  lens_open = 0;
  for (std::int32_t& count : pending_max_counts) count = 0;
  drawing_conditions = nullptr;
  opt_conditions = nullptr;
  spot_settings = nullptr;
  variables = nullptr;
  last_variable_index = -1;
  tolerance_index_work = mem_free(tolerance_index_work);
  test_glass_radii = nullptr;
  test_glass_count = 0;
  indices_changed = glass_table_changed = item_dimensions_stale = 0;
  thermal_pending = tolerance_tables_stale = reading_lens_file = 0;
  differentials_allowed = 1;
  chief_ray_entry_height = entrance_pupil_distance = entrance_pupil_radius = 0;
  exit_pupil_distance = exit_pupil_radius = x_entry_beam = x_chief_entry_height = 0;
  axial_ray_height = axial_ray_slope = field_slope = chief_ray_height = 0;
  mirror_parity = aiming_model_valid = 0;
  spot_opd_pv = spot_opd_rms = 0;
  for (double& value : operand_results) value = 0;
  init_item_table();
}
