// The lens-entry built-ins by name; each reads ccl_command, ccl_args and ccl_nargs.
#pragma once

int surface_command_at();
int surface_command_at2();
int surface_glass_at();
int surface_value_command_at();
int surface_pickup_at();
int system_data_command();
int wavelengths_command();
int operating_conditions_command();
int group_range_command();
int group_entry_command();
int surface_value_command();
int pickup_command();
int surface_solve_options_command();
int second_curvature_command();
int aspheric_coefficient_command();
int surface_pfl_command();
int insert_delete_surfaces_command();
int tolerance_data_command();
int decenter_tilt_command();
int reverse_surfaces_command();
int flip_surface_signs_command();
int drawing_conditions_command();
int nearest_catalog_glass_command();
