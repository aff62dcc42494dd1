// Every number the lens database shares with the compiled command-language definitions
// and with the other subsystems: item codes, computed variables, preference indexes,
// switch numbers, program-state flags and message numbers. Definitions written later can
// be checked against this list.
#pragma once

#include "ccl/app_variables.h"

// Item codes of ccl_app_variables beside the language's own (ccl/app_variables.h).
enum lens_item_code : int {
  item_print_file = 0, item_plot_file = 1, item_print_destination = 2, item_plot_destination = 3,
  item_gfx_state_4 = 4, item_current_gfx_window = 5, item_gfx_state_6 = 6, item_gfx_colour_count = 7,
  item_gfx_state_8 = 8, item_gfx_state_9 = 9,
  item_database_text_1 = 10, item_database_text_2 = 11, item_shell_text_1 = 12, item_shell_text_2 = 13,
  item_database_byte = 16,
  item_slider_path = 17, item_slider_int = 18,
  item_general_double_first = 19, item_general_double_last = 38,
  item_general_int_first = 39, item_general_int_last = 50,
  item_general_text_first = 51, item_general_text_last = 53,
  item_general_array_first = 54, item_general_array_last = 59,
  item_main_window_text = 72, item_dialog_once_next = 74,
  item_status_switch_first = 75, item_status_switch_last = 77,
  item_ccl_on = 78, item_ccl_off = 79, item_current_surface = 80, item_next_variable_number = 81,
  item_next_operand_number = 82, item_operand_count = 83, item_lens_view_1 = 84, item_lens_view_2 = 85,
  item_pi = 86, item_degree = 87, item_lens_file_byte_1 = 88, item_lens_file_byte_2 = 89,
  item_FBX = 90, item_FBY = 91, item_FBZ = 92, item_FXRF = 93, item_FYRF = 94,
  item_aiming_value_1 = 95, item_aiming_value_2 = 96,
  item_designer_copy = 97, item_title_copy = 98, item_glass_name_text = 99,
  item_surface_note_text = 100, item_system_note_text = 101,
  item_image_surface = 102, item_lens_unit_mm = 103, item_object_height = 104, item_field_angle = 105,
  item_gaussian_image_height = 106, item_lens_temperature = 107, item_air_pressure = 108,
  item_ebr_setting = 109, item_object_na = 110, item_image_axial_slope = 111, item_image_na = 112,
  item_f_number = 113, item_cond_sasd = 114, item_cond_twl = 115, item_image_surface_2 = 116,
  item_image_surface_minus_1 = 117, item_stop_surface = 118, item_reference_surface = 119,
  item_num_wavelengths = 120, item_current_wavelength = 121, item_current_wavelength_plus_1 = 122,
  item_cond_amo = 123, item_afocal_mode = 124, item_pupil_symmetry = 125,
  item_rotational_symmetry = 126, item_global_coord_surface = 127, item_cond_txyc = 128,
  item_tilt_tolerance_units = 129, item_cond_evza = 130, item_aperture_spec = 131,
  item_field_spec = 132, item_surface_flags = 133, item_DT = 134, item_wavelength = 135,
  item_weight = 136, item_CV = 137, item_radius = 138, item_TH = 139, item_AP = 140, item_TCE = 141,
  item_CC = 142, item_CVX = 143, item_x_radius = 144, item_DCX = 145, item_DCY = 146, item_DCZ = 147,
  item_TLA = 148, item_TLB = 149, item_TLC = 150, item_return_surface = 151, item_BEN = 152,
  item_BCR = 153, item_TOX = 154, item_TOY = 155, item_TOZ = 156, item_DRW = 157, item_LDP = 158,
  item_index = 159, item_transmission = 160, item_AD = 161, item_AE = 162, item_AF = 163,
  item_AG = 164, item_FCV = 165, item_FCC = 166,
  item_grin_step = 167, item_grin_array_1 = 168, item_grin_array_2 = 169, item_grin_array_3 = 170,
  item_grin_array_4 = 171, item_grin_array_5 = 172, item_grin_array_6 = 173, item_grin_array_7 = 174,
  item_grin_array_8 = 175, item_grin_scalar_1 = 176, item_grin_scalar_2 = 177, item_grin_scalar_3 = 178,
  item_grin_row_1 = 179, item_grin_row_2 = 180, item_grin_row_3 = 181, item_grin_row_4 = 182,
  item_grin_polynomial = 183, item_grin_numerator_1 = 184, item_grin_numerator_2 = 185,
  item_grin_numerator_3 = 186, item_grin_denominator_1 = 187, item_grin_denominator_2 = 188,
  item_grin_denominator_3 = 189,
  item_DOR = 190, item_DOR_2 = 191, item_GSP = 192, item_FRN = 193, item_ASI = 194, item_TIR = 195,
  item_ROD = 196, item_DWV = 197, item_HV1 = 198, item_HV2 = 199, item_HOR = 200, item_HWV = 201,
  item_HX1 = 202, item_HY1 = 203, item_HZ1 = 204, item_HX2 = 205, item_HY2 = 206, item_HZ2 = 207,
  item_asphere_coefficient = 208, item_doe_coefficient = 209, item_doe_option = 210,
  item_use_design_wavelength = 211, item_asphere_kind = 212, item_doe_kind = 213,
  item_doe_pickup_source = 214, item_grin_kind = 215,
  item_THT = 216, item_DCT = 217, item_SPT = 218, item_IRT = 219, item_RDT = 220, item_RNT = 221,
  item_TLT = 222, item_CCT = 223, item_DZT = 224, item_VNT = 225, item_DXT = 226, item_TBT = 227,
  item_TCT = 228, item_CDX = 229, item_CDY = 230, item_CCA = 231, item_CCB = 232, item_CAA = 233,
  item_CAB = 234,
  item_sa_x1 = 235, item_sa_x2 = 236, item_sa_y1 = 237, item_sa_y2 = 238, item_sa_rotation = 239,
  item_sa_kind = 240, item_sa_option = 241, item_sa_y1_b = 242, item_sa_y2_b = 243, item_sa_y3 = 244,
  item_sa_y4 = 245, item_sa_x1_b = 246, item_sa_x2_b = 247, item_sa_x3 = 248, item_sa_x4 = 249,
  item_sa_group = 250, item_special_aperture_count = 251, item_asphere_order = 252,
  item_asphere_cone_array = 253, item_table_point_count = 254, item_table_abscissa = 255,
  item_table_slope = 256, item_doe_coefficient_zernike = 257, item_surface_type = 258,
  item_curvature_kind = 259, item_toric_axis = 260, item_curvature_source = 261,
  item_curvature_value = 262, item_curvature_factor = 263, item_thickness_kind = 264,
  item_thickness_source = 265, item_thickness_source2 = 266, item_thickness_value = 267,
  item_thickness_factor = 268, item_aperture_kind = 269, item_ap_check = 270,
  item_aperture_source = 271, item_medium_kind = 272, item_glass_source = 273, item_PFL = 274,
  item_PFM = 275, item_group_kind = 276, item_group_role = 277, item_global_ref_surface = 278,
  item_drawing_first = 279, item_drawing_double_4 = 282, item_drawing_value_1 = 283,
  item_drawing_ray_set_count = 289, item_drawing_after_3 = 290, item_drawing_after_4 = 291,
  item_drawing_ray_set_first = 292, item_drawing_ray_set_last = 299, item_drawing_after_1 = 300,
  item_drawing_after_2 = 301, item_drawing_flag_1 = 302, item_drawing_flag_2 = 303,
  item_drawing_after_5 = 304, item_drawing_byte_1 = 305, item_drawing_last = 307,
  item_opt_damping = 308, item_opt_initial_damping = 309, item_opt_damping_scale = 310,
  item_opt_derivative_increment = 311, item_opt_penalty_weight = 312, item_opt_stop_change = 313,
  item_opt_thickness_bound_1 = 314, item_opt_thickness_bound_4 = 317, item_opt_auto_steps = 318,
  item_opt_derivative_scaling = 319, item_opt_constraint_tolerance = 320, item_opt_spare_switch_1 = 321,
  item_opt_spare_switch_2 = 322, item_opt_plain_sum = 323,
  item_opd_in_waves = 324, item_aperture_check = 325, item_cond_epxy = 326,
  item_ref_sphere_mode = 327, item_wide_angle_mode = 328, item_telecentric_mode = 329,
  item_extended_aperture_mode = 330, item_cond_htnu = 331, item_cond_tanc = 332,
  item_cond_grck = 333, item_cond_zrxr = 334, item_ray_aim_mode = 335, item_cond_nolc = 336,
  item_cond_gprt = 337, item_cond_cbk = 338, item_cond_cbk_2 = 339, item_cond_fanr = 340,
  item_spot_first = 341, item_extended_aperture_angle = 346, item_spot_flag = 347,
  item_spot_shared_flag = 348, item_spot_shared_flag_2 = 349, item_spot_further = 350,
  item_spot_opd_pv = 351, item_spot_opd_rms = 352, item_spare_353 = 353, item_spare_354 = 354,
  item_operand_results = 355, item_work_matrix_0 = 356, item_work_matrix_1 = 357,
  item_work_matrix_2 = 358, item_variable_surface = 359, item_variable_configuration = 360,
  item_variable_type = 361, item_variable_value_362 = 362, item_variable_value_363 = 363,
  item_variable_value_364 = 364, item_variable_value_365 = 365, item_variable_value_366 = 366,
  item_variable_name = 367,
};

// Computed variables (code computed_variable_base + n).
enum computed_variable_number : int {
  computed_glass_name = 1, computed_first_index = 2, computed_second_index = 3,
  computed_abbe_number = 4, computed_aperture = 19, computed_default_step = 20,
  computed_pen_sequence = 22, computed_direction_cosine = 23,
  computed_status_field_first = 24, computed_status_field_last = 39,
};

// Dimension kinds of the item table.
enum item_dim1_kind : int {
  dim1_fixed = 0, dim1_surfaces = 1, dim1_unchanged = 2, dim1_wavelengths = 4,
  dim1_surfaces_grin = 5, dim1_surfaces_aux2 = 6, dim1_drawing_ray_sets = 7,
};
enum item_dim2_kind : int {
  dim2_fixed = 0, dim2_table_points = 1, dim2_asphere = 2, dim2_diffractive = 3,
  dim2_wavelengths = 4, dim2_extra = 5, dim2_special_apertures = 6, dim2_aux = 7,
};

// Preference indexes.
enum pref_index : int {
  pref_graphics_scale = 0, pref_graphics_current_scale = 1, pref_wavelength_default = 2,
  pref_weight_default = 3, pref_graphics_minimum_scale = 4, pref_ray_arrow_length = 5,
  pref_max_variables = 6, pref_max_operands = 7, pref_oprd_maxconops = 8, pref_max_surfaces = 9,
  pref_max_wavelengths = 10, pref_max_spd_rays = 11, pref_print_destination = 12,
  pref_plot_destination = 13, pref_graphics_pcl = 14, pref_window_geometry = 15,
  pref_graphics_pen_sequence = 16, pref_reserved_17 = 17, pref_graphics_pen_width = 18,
  pref_status_bar_field = 19, pref_main_win_row1_tbars = 20, pref_txt_win1_row1_tbars = 21,
  pref_txt_win2_row1_tbars = 22, pref_startup_tip_number = 23, pref_matrix_sizes = 24,
  pref_version_major = 25, pref_version_minor = 26, pref_version_build = 27,
  pref_version_release = 28, pref_designer = 29, pref_output_page_mode = 30,
  pref_output_enabled = 31, pref_output_log = 32, pref_output_echo = 33, pref_debug_mode = 34,
  pref_diagnostic_switch = 35, pref_lens_file = 36, pref_edit_file = 37,
  pref_current_directory = 38, pref_current_text_directory = 39, pref_operand_text = 40,
  pref_graphics_axes = 41, pref_graphics_labels = 42, pref_private_copy = 43,
  pref_public_directory = 44, pref_graphics_autoclear = 45, pref_show_toolbar = 46,
  pref_show_menubar = 47, pref_print_file = 48, pref_plot_file = 49, pref_revert_enable = 50,
  pref_graphics_white_bkgnd = 51, pref_lens_auto_open = 52, pref_graphics_black_and_white = 53,
  pref_graphics_alternate_mode = 54, pref_address1 = 55, pref_address2 = 56, pref_address3 = 57,
  pref_spreadsheet_curvature_mode = 58, pref_print_zero = 59, pref_non_zero_special_data = 60,
  pref_ccl_auto_compile = 61, pref_element_drawing_commas = 62, pref_graphics_hpgl2 = 63,
  pref_cmd_history_aliases = 64, pref_output_text = 65, pref_trim_numeric_output = 66,
  pref_no_error_boxes = 67, pref_five_place_numeric_output = 68, pref_mru_file_1 = 69,
  pref_mru_file_20 = 88, pref_temporary_folder = 89, pref_entrance_pup_wvfrnt_coords = 90,
  pref_rpt_gfx_date_and_time = 91, pref_test_glass_file = 92, pref_version_number = 93,
  pref_ccl_compiler_options = 94, pref_surface_labels = 95, pref_graphics_isomorphic_labels = 96,
  pref_ker_lens_file_extension = 97, pref_private_directory = 98, pref_check_escape = 99,
  pref_show_graphics_toolbar = 100, pref_text_editor = 101, pref_show_status_bar = 102,
  pref_status_bar_1 = 103, pref_status_bar_16 = 118, pref_show_tips_at_startup = 119,
  pref_slow_mouse_wheel = 120, pref_graphics_emf_sizing = 121, pref_program_startup_command = 122,
  pref_open_lens_ss_with_file = 123, pref_glass_warning_messages = 124,
  pref_draw_ray_arrows = 125, pref_highlight_text_links = 126, pref_spare_127 = 127,
  pref_check_for_updates = 128, pref_verbose_compiler_option = 129,
};

// Names under which the text output and the run time know some switches.
namespace pref_name {
enum : int { output_page_mode = 30, output_enabled = 31, output_echo_on = 33, debug_mode = 34 };
}

// Special codes of pref_value_address.
enum pref_special_code : int {
  pref_code_first_dimension = 8001, pref_code_second_dimension = 8002,
  pref_code_argument_element = 8003,
};

// Message numbers.
enum lens_message : int {
  msg_setup_failed = -409,
  msg_zero_aperture_zernike = -412, msg_config_note = -415, msg_wavelength_note = -416,
  msg_no_lens_file_title = -420, msg_store_layout_failed = -444, msg_surfaces_halved = -445,
  msg_spot_rays_halved = -446, msg_resize_failed = -472, msg_work_matrix_failed = -489,
  msg_work_matrices_halved = -490,
};
