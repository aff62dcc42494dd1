#pragma once
// Status codes and message numbers that more than one file uses. A negative result names
// the message the caller shows; a number only one file uses stays in that file.

// Results every subsystem returns.
constexpr int status_cancelled = -9999;      // cancelled, or failed with nothing more to show
constexpr int status_prepared = -9998;       // the message text is already formatted; the caller shows it as it is
constexpr int status_no_room = -10;          // out of memory, or a store of fixed size is full
constexpr int status_too_deep = -5;          // calls nested too deeply
constexpr int msg_cannot_open_file = -7;     // a file cannot be opened (the path is the subject)
constexpr int msg_cannot_read_file = -8;     // a file is short or damaged (the path is the subject)
constexpr int msg_cannot_write_file = -92;   // a file cannot be written
constexpr int msg_not_regular_file = -3760;  // a file named is a FIFO, device or folder: never read
constexpr int status_text_too_long = -30;    // a text is longer than its limit
constexpr int status_no_fit = -17;           // a text result would not fit
constexpr int status_below_limit = -20;      // an integer argument is below its lower limit
constexpr int status_above_limit = -48;      // an integer argument is above its upper limit
constexpr int status_cannot_delete = -214;   // a file cannot be removed
constexpr int msg_array_too_short = -261;    // an array argument has fewer elements than the count

// Texts of buttons and dialogs.
constexpr int message_cancel = -39;                  // the Cancel button
constexpr int message_ok = -58;                      // the OK button
constexpr int message_help = -98;                    // the Help button and menu
constexpr int message_help_keyword = -68;            // the keyword that asks for help
constexpr int msg_file_dialog_error = -123;          // the file dialog failed
constexpr int message_command_name = -245;           // a command name typed into a field of the argument dialog
constexpr int message_startup_command = -244;        // the start-up command
constexpr int msg_template_refused = -284;           // the save-as dialog named the template
constexpr int msg_drawing_conditions_prompt = -713;  // prompt of the lens-drawing conditions sheet
constexpr int msg_spot_settings_prompt = -776;       // prompt of the spot-diagram settings sheet
constexpr int msg_next_start = -154;                 // a change that takes effect at the next start

// The language and its run time.
constexpr int status_syntax = -11;           // a character that starts no token
constexpr int status_syntax_at_blank = -3842;  // a blank that parts a command's arguments ends an expression
constexpr int status_unopened = -18;         // a block closed that was never opened
constexpr int status_no_choice = -21;        // a text matches none of the choices
constexpr int status_locals = -25;           // too many local variables
constexpr int status_int_as_double = -38;    // an integer argument given as a real
constexpr int status_preference_text = -40;  // a text preference used where an integer is needed
constexpr int status_constant_range = -41;   // a constant out of range
constexpr int status_empty_list = -43;       // a choice list is empty
constexpr int status_outside_block = -44;    // break, continue, case or default outside its block
constexpr int status_not_reference = -46;    // an argument must be a variable
constexpr int status_not_variable = -51;     // a name that is no variable
constexpr int status_too_complex = -63;      // an expression too complex to compile or evaluate
constexpr int status_dimension = -70;        // an array dimension outside 1 to 32000
constexpr int status_open_end = -75;         // the text ends inside a comment or a string
constexpr int status_open_formula = -76;     // a formula left open
constexpr int status_shape = -99;            // arrays of different shapes
constexpr int msg_tool_not_started = -356;   // an outside tool did not start
constexpr int msg_tool_timeout = -358;       // an outside tool still runs after the time limit
constexpr int status_not_available = -441;   // the built-in is not available here

// Windows, pictures and printing.
constexpr int status_no_export_window = -107;   // no graphics window to export
constexpr int msg_print_failed = -141;          // the print document cannot be started
constexpr int msg_display_list_full = -155;     // the display list cannot grow
constexpr int status_no_stored_command = -216;  // the window has no stored command
constexpr int status_window_held = -217;        // the window is held
constexpr int msg_database_sheet_title = -260;  // title of the database sheet
constexpr int msg_choices_set = -273;           // a column takes its choices from a list

// Lens data, glass and files.
constexpr int msg_glass_table_cannot_grow = -403;     // the glass table cannot grow
constexpr int msg_untitled_editor = -421;             // the editor has no file name
constexpr int msg_no_stock_catalog = -427;            // no stock-lens catalog is loaded
constexpr int msg_no_catalog_lens = -429;             // no such lens in the catalog
constexpr int msg_catalog_damaged = -437;             // a stock-lens catalog is damaged
constexpr int msg_surface_capacity = -474;            // the surface capacity is reached
constexpr int msg_outside_rows = -503;                // a row outside the lens
constexpr int msg_special_data_no_memory = -508;      // a special-data record cannot be allocated
constexpr int msg_default_wavelength = -519;          // a non-positive wavelength is replaced by the default
constexpr int msg_negative_wavelength_weight = -520;  // a negative wavelength weight
constexpr int msg_glass_name = -528;                  // a glass name
constexpr int msg_glass_not_found = -555;             // no glass of that name
constexpr int msg_table_glass_indices = -573;         // table glasses hold index lists for the wavelengths
constexpr int msg_no_such_coefficient = -597;         // no such coefficient or table entry
constexpr int msg_not_table_medium = -607;            // the medium is no table glass
constexpr int msg_object_na_bound = -664;             // the object-space numerical aperture is above its bound
constexpr int msg_not_on_object_surface = -665;       // refused on the object surface
constexpr int msg_pickup_source = -667;               // a pickup source not before the current surface
constexpr int msg_reverse_bounds = -703;              // a reversal range out of bounds
constexpr int msg_glass_variable = -707;              // the glass is a variable
constexpr int msg_nothing_to_paste = -749;            // the clipboard holds no rows
constexpr int msg_inner_member = -786;                // the surface is an inner member of a group
constexpr int msg_curvature_held = -837;              // the curvature is held by a pickup or solve
constexpr int msg_thickness_held = -838;              // the thickness is held by a pickup or solve
constexpr int msg_aperture_held = -839;               // the aperture is held by a pickup
constexpr int msg_medium_held = -840;                 // the medium is held by a pickup
constexpr int msg_delete_item = -868;                 // the delete item of the surface-note editor
constexpr int msg_mirror_source = -874;               // a glass pickup from a mirror
constexpr int msg_negative = -923;                    // a negative value
constexpr int msg_beyond_field = -930;                // a value beyond the field
constexpr int msg_not_group_start = -973;             // the row does not start a group
constexpr int msg_lone_group_end = -977;              // a group end without its start
constexpr int msg_glass_not_in_catalogs = -1416;      // a glass name in no loaded catalog
constexpr int message_out_of_range = -1435;           // a wavelength outside the glass formula range
constexpr int msg_all_catalogs = -1440;               // the choice of all catalogs
constexpr int msg_invalid_name = -1476;               // an invalid file name
constexpr int msg_cannot_open_lens_file = -1477;      // the lens input file cannot be opened
constexpr int msg_cannot_write_lens_file = -1502;     // the lens or editor file cannot be written
constexpr int msg_not_lens_file = -1579;              // the file is no lens file

// Paraxial listings.
constexpr int msg_sum_label = -2016;        // label of the aberration sums
constexpr int msg_petzval = -2032;          // the Petzval sum
constexpr int msg_beam_wavelength = -2108;  // label: wavelength of the beam listing
constexpr int msg_x_section = -2122;        // the x section
constexpr int msg_axial_factor = -2124;     // the axial-ray factor
constexpr int msg_chief_factor = -2125;     // the chief-ray factor
constexpr int msg_invariant = -2144;        // the Lagrange invariant
constexpr int msg_infinity = -2159;         // infinity

// Drawing.
constexpr int msg_drawing_no_memory = -2210;  // the drawing tables cannot grow
constexpr int msg_no_drawing = -2211;         // there is no lens drawing
constexpr int msg_bad_surface_range = -2720;  // a surface range out of order or outside the lens

// Ray tracing and analysis.
constexpr int msg_no_spot_ray_stored = -2471;    // no spot ray reached the image
constexpr int msg_spot_grid = -2472;             // label: the spot grid
constexpr int msg_spot_weights = -2473;          // label: the ray weights
constexpr int msg_weight_column = -2474;         // heading: the weight column
constexpr int msg_rays = -2475;                  // label: the ray count
constexpr int msg_percent = -2476;               // label: the percentage
constexpr int msg_ray_column = -2477;            // heading: the ray column
constexpr int msg_focus_shift_line = -2484;      // the focus shift line
constexpr int msg_no_spot_rays = -2492;          // the wavelength has no stored spot rays
constexpr int msg_focus_shift_label = -2510;     // label: the focus shift of the transfer table
constexpr int msg_cutoff = -2515;                // the cut-off frequency
constexpr int msg_apod_sizes = -2558;            // the apodisation sizes
constexpr int msg_object_point = -2582;          // label: the object point
constexpr int msg_polychromatic = -2603;         // polychromatic
constexpr int msg_spread_wavelength = -2608;     // the wavelength note of the spread profile
constexpr int msg_apod_na = -2691;               // the apodisation numerical aperture
constexpr int msg_no_variable_type = -2907;      // no variable type applies to the surface
constexpr int msg_item_above_50 = -3118;         // an operand procedure result number above 50
constexpr int msg_off_reference_sphere = -3210;  // an image point lay off the reference sphere
constexpr int sasd_off_axis = -3211;             // the chief ray is refused off axis while SASD is set
constexpr int msg_no_element = -3458;            // no such element
