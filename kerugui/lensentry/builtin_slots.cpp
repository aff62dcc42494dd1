// The lens-entry built-ins in their slots.

#include "ccl/ccl.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/setup_sheet.h"
#include "lensentry/lens_sub_sheets.h"
#include "lensentry/media.h"
#include "lensentry/row_check.h"

void register_lensentry_builtins() {
  const struct {
    int slot;
    ccl_builtin builtin;
  } slots[] = {
      {59, &aperture_option_list},
      {60, &glass_catalog_list2},
      {61, &curvature_option_list},
      {65, &glass_catalog_list},
      {66, &glass_option_list},
      {68, &object_curvature_option_list},
      {69, &thickness_solve_option_list},
      {72, &optimization_option_list},
      {76, &image_curvature_option_list},
      {77, &object_glass_option_list},
      {78, &object_thickness_option_list},
      {83, &glass_catalog_list3},
      {85, &thickness_option_list},
      {84, &special_data_option_list},
      {166, &apply_cell_option_command},
      {167, &open_special_data_sheet_command},
      {101, &open_lens_spreadsheet_cmd},
      {106, &refresh_lens_spreadsheet},
      {120, &surface_listing_command},
      {121, &wavelength_command},
      {122, &list_surfaces_command},
      {123, &conditions_listing_command},
      {124, &lens_listing_command},
      {130, &open_setup_sheet},
      {134, &surface_command_at},
      {135, &surface_command_at2},
      {136, &surface_glass_at},
      {137, &surface_value_command_at},
      {138, &surface_pickup_at},
      {139, &system_data_command},
      {140, &insert_delete_surfaces_command},
      {141, &wavelengths_command},
      {142, &tolerance_data_command},
      {143, &operating_conditions_command},
      {144, &reverse_surfaces_command},
      {145, &flip_surface_signs_command},
      {147, &group_range_command},
      {148, &drawing_conditions_command},
      {149, &optimization_conditions_command},
      {150, &spot_settings_command},
      {151, &lens_command},
      {152, &lens_replacing_command<new_lens_command>},
      {158, &next_surface_command},
      {159, &end_lens_command},
      {160, &surface_value_command},
      {163, &glass_command},
      {164, &model_glass_command},
      {165, &nearest_catalog_glass_command},
      {168, &pickup_command},
      {169, &surface_solve_options_command},
      {170, &second_curvature_command},
      {171, &decenter_tilt_command},
      {172, &group_entry_command},
      {173, &surface_drawing_command},
      {174, &aspheric_coefficient_command},
      {175, &gradient_medium_command},
      {176, &special_aperture_command},
      {177, &surface_pfl_command},
      {153, &open_lens_sheet_command},
      {154, &open_wavelengths_spreadsheet},
  };
  for (const auto& s : slots) ccl_builtin_table[s.slot] = s.builtin;
  ccl_skipped_call = &skips_refused_lens_call;
  ccl_arguments_refused = &refuse_unkept_row_arguments;
  ccl_line_ended = &refused_lens_line_ended;
  ccl_line_not_compiled = &lens_line_not_compiled;
  ccl_line_skipped = &lens_line_skipped;
}
