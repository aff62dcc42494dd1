#include "analysis/analysis_builtins.h"

#include "analysis/diffraction_energy.h"
#include "analysis/fiber_coupling.h"
#include "analysis/focus_reports.h"
#include "analysis/object_point_sheet.h"
#include "analysis/geometric_energy.h"
#include "analysis/line_spread.h"
#include "analysis/psf_analysis.h"
#include "analysis/pupil_map_array.h"
#include "analysis/spot_command.h"
#include "analysis/spot_listing.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_settings_sheet.h"
#include "analysis/spot_size.h"
#include "analysis/spot_store.h"
#include "analysis/spot_summary.h"
#include "analysis/transfer_function.h"
#include "analysis/zernike_fit.h"
#include "analysis/spread_functions.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

void register_analysis_builtins() {
  ccl_builtin_table[62] = &fill_choice_lists_411_412;
  ccl_builtin_table[73] = &fill_choice_lists_799_800;
  ccl_builtin_table[74] = &fill_choice_list_806;
  ccl_builtin_table[199] = &spot_diagram_command;
  ccl_builtin_table[200] = &spot_size_command;
  ccl_builtin_table[201] = &spot_focus_listing_command;
  ccl_builtin_table[202] = &spot_focus_listing_command_2;
  ccl_builtin_table[203] = &spot_display_command;
  ccl_builtin_table[204] = &geometric_energy_command;
  ccl_builtin_table[205] = &point_spread_command;
  ccl_builtin_table[206] = &transfer_function_command;
  ccl_builtin_table[207] = &zernike_fit_command;
  ccl_builtin_table[208] = &zernike_fit_command_2;
  ccl_builtin_table[209] = &diffraction_energy_command;
  ccl_builtin_table[210] = &open_spot_settings_sheet;
  ccl_builtin_table[211] = &spot_diagram_and_size_command;
  ccl_builtin_table[212] = &spot_summary_command;
  ccl_builtin_table[213] = &spot_data_table_command;
  ccl_builtin_table[214] = &psf_analysis_command;
  ccl_builtin_table[215] = &geometric_lsf_command;
  ccl_builtin_table[216] = &diffraction_lsf_command;
  ccl_builtin_table[217] = &fiber_coupling_command;
  ccl_builtin_table[218] = &fiber_coupling_command_2;
  ccl_builtin_table[219] = &open_object_point_sheet;
  ccl_builtin_table[220] = &spread_profile_command;
  ccl_builtin_table[221] = &pupil_map_array_command;
  preference_effects.resize_spot_store = &resize_spot_store;
  set_analysis_defaults();
}
