#pragma once
// The program-state flags by number. The numbers are fixed: the availability rules of
// public/ccl/rules.ccl name them as flagN and the flag store (ccl/ccl_flags.h) is indexed by
// them; docs/program-flags.md says who sets each one.

enum program_flag : int {
  flag_graphics_output = 0,       // a graphics output window is current
  flag_editor_shown = 1,          // editor shown
  flag_spreadsheet_shown = 2,     // spreadsheet shown/open
  flag_range_pick = 3,            // row-selection state, tested for flag 15
  flag_text_has_lines = 4,        // the current text window has lines
  flag_graphics_has_picture = 5,  // the graphics window has a picture (gfx_zoom only while set)
  flag_slider_window_shown = 6,   // the slider window (window-table slot 6) is shown
  flag_window_rerun = 7,          // a window's redraw command is re-running
  flag_movie_open = 8,  // set while a movie is open for recording (83) or stepping (89); cleared by other codes and 91
  flag_editor_can_undo = 11,            // the editor can undo
  flag_lens_sheet_active = 12,          // set while the lens sheet is open
  flag_tolerance_sheet_open = 13,       // a tolerance spreadsheet (surface or element) is open
  flag_started = 14,                    // set at start
  flag_group_first_row = 15,            // set when flag 3 set and row is a group's first member
  flag_rows_in_clipboard = 16,          // database row clipboard filled
  flag_sheet_mode_one = 17,             // spreadsheet opened in mode 1
  flag_window_has_redraw_text = 18,     // output window has a non-empty redraw_command and is not held
  flag_window_has_stored_command = 19,  // output window has a stored command (stored_command >= 1) and is not held
  flag_database_loaded = 20,            // a database table is loaded
  flag_database_sheet_open = 21,        // the database spreadsheet is open
  flag_text_has_selection = 22,         // the current text window has a selection
  flag_argument_dialog_open = 23,       // argument (run-time) dialog open
  flag_new_lens = 26,                   // set for the new lens
  flag_lens_file_named = 28,            // cleared at start
  flag_lens_entry_open = 30,            // tested by make_element_group
  flag_lens_echo_off = 31,              // echo off
  flag_variables_sheet_open = 32,       // the variables spreadsheet is open
  flag_operands_sheet_open = 35,  // the operands spreadsheet is open (operand chain rebuilt before every evaluation)
  flag_optimization_block_open = 39,       // kept across the slot restore
  flag_variable_block_open = 41,           // a variable block is open (also while the variables sheet is open)
  flag_operand_block_open = 42,            // an operand block is open (also while the operands sheet is open)
  flag_chief_ray_valid = 45,               // chief ray valid
  flag_spot_diagram_valid = 46,            // spot diagram valid
  flag_spot_results_valid = 47,            // cleared when the current wavelength is set
  flag_spot_store_valid = 48,              // cleared when the current wavelength is set
  flag_lens_drawing_valid = 49,            // lens drawing valid
  flag_group_entry_open = 52,              // a group entry is open
  flag_inside_nonsequential_group = 53,    // cleared by end_group_entry
  flag_editor_file_named = 54,             // cleared by command 310
  flag_setup_after_condition = 55,         // set-up runs when set
  flag_surface_tolerance_sheet_open = 56,  // the surface tolerance spreadsheet is open
  flag_condition_sheet_open = 57,          // spot settings sheet open
  flag_setup_suspended = 59,               // set while pasted commands run
  flag_setup_sheet_shown = 60,             // set-up runs when set
  flag_variables_exist = 61,               // at least one variable exists
  flag_operands_exist = 62,                // at least one operand exists
  flag_operand_table_used = 63,            // the operand index table has rows or columns
  flag_lens_reset_done = 64,               // cleared by the lens reset
  flag_wavelengths_sheet_open = 65,        // set while the wavelengths sheet is open
  flag_element_defaults_sheet_open = 66,   // the element-drawing defaults sheet (level 13) is open
  flag_element_sheet_open = 67,            // the element sheet (level 12) is open
  flag_apodisation_on = 68,                // operating condition cond_sasd (SASD) is not 0
  flag_beam_sheet_open = 69,               // Gaussian beam sheet open
  flag_at_surface_running = 72,            // at-surface entry: RCO/GC keep later lens in place
  flag_lens_reset_running = 73,            // set by the lens reset
  flag_special_data_done = 74,             // set when SPECIALSPR returns 0
  flag_extended_aperture = 75,             // extended-aperture mode
  flag_stock_catalog_loaded = 76,          // a stock-lens catalog is loaded
  flag_results_valid_77 = 77,              // results of another subsystem valid
  flag_perturbed_setup = 78,               // the lens is set up for a perturbed variable (derivative pass)
  flag_slot_restore = 82,                  // set while reading the slot
  flag_element_tolerance_sheet_open = 83,  // the element tolerance spreadsheet is open
  flag_full_setup_running = 84,            // full lens setup in progress (nested setup only refreshes special data)
  flag_operand_table_rows = 85,            // the operand index table has rows
  flag_operand_list_used = 87,             // the operand index list is not empty
  flag_ray_data_open = 88,                 // a ray-data file is open
  flag_nested_drawing = 89,  // a front end or report draws through another command, which then stores no redraw command
  flag_lens_has_element = 90,         // optimization list entry 5 marked "~" while set
  flag_object_point_sheet_open = 91,  // object-point sheet open
  flag_slider_sheet_open = 92,        // the slider-set sheet is open
};
