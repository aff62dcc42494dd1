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
int spot_settings_command();
// Slot 149: the optimizer stores the condition, entry echoes it.
int optimization_conditions_command();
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
int surface_drawing_command();
int gradient_medium_command();
int special_aperture_command();
// Choice lists of the glass catalogs (the nearest-glass ones end with all catalogs).
int glass_catalog_list();
int glass_catalog_list2();
int glass_catalog_list3();
// The lens spreadsheet's option pop-ups: their choice lists and the choice applied.
int aperture_option_list();
int curvature_option_list();
int image_curvature_option_list();
int object_curvature_option_list();
int thickness_option_list();
int thickness_solve_option_list();
int object_thickness_option_list();
int glass_option_list();
int object_glass_option_list();
int apply_cell_option_command();
// The special-data menu of the current surface (slot 84) and the editor or help its choice
// opens (slot 167).
int special_data_option_list();
int optimization_option_list();
int open_special_data_sheet_command();
int surface_listing_command();
int wavelength_command();
int list_surfaces_command();
int conditions_listing_command();
int lens_listing_command();
