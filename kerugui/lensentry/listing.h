// The lens-data listings: one table per listing command (328 to 344), printed surface by
// surface through row writers that share the listing state below.
#pragma once

#include "lens/lens.h"

// Set by the loop for each surface of a range; read by every row writer.
extern int listing_first_row;  // 1 until the first surface of the range has been handled
extern int listing_empty;      // 1 until a writer printed a row
extern int listing_surface;
extern int listing_last;  // 1 at the last surface of the range
extern surface_record* listing_record;
extern int listing_command;  // 328 or 329 for the surface-data rows

constexpr int cmd_list_curvatures = 328, cmd_list_radii = 329, cmd_list_pickups = 331, cmd_list_solves = 332,
              cmd_list_apertures = 333, cmd_list_summary = 334, cmd_list_conics = 335, cmd_list_aspheres = 336,
              cmd_list_coordinates = 337, cmd_list_polygons = 338, cmd_list_pfl = 339, cmd_list_gradients = 340,
              cmd_list_notes = 341, cmd_list_options = 342, cmd_list_indices = 343, cmd_list_tn5 = 344;

// first := argument i, last := the larger of arguments i and j when both are integers the
// caller gave; otherwise the whole lens.
void surface_range_args(int i, int j, int& first, int& last);
// One table over surfaces first..last.
int list_surface_data(int command, int first, int last);

// The detail tables a special-data scan asks for.
struct special_tables {
  bool notes = false, conics = false, aspheres = false, coordinates = false, gradients = false, options = false,
       pfl = false, polygons = false;
};
// Mode 0 prints the summary table, mode 1 only collects (and says "none" when nothing applies).
special_tables scan_special_data(int mode, int first, int last);
void list_special_tables(const special_tables& found, int first, int last);
void list_wavelength_table();
// The surface-data table of the user's choice of curvatures or radii.
int surface_data_command();
int list_whole_lens();
// One group of conditions chosen from the conditions list (0 drawing ... 7 system notes).
void list_condition_group(int choice);

// Row conventions of every table.
void listing_heading(int message, bool config_note = true);
// Starts a row: the surface number on its first row, blanks of the same width after.
void start_surface_row();
// At the last surface of a range, the none message of a writer that printed nothing.
void none_at_end(int message);
// A number in the listings' field style: one blank, then the number.
void print_listing_value(double value);

// Row writers, one call per surface with the listing state set.
void surface_data_row();
void pickup_rows();
void solve_row();
void aperture_row();
void special_aperture_rows();
void special_summary_row();
void conic_row();
void asphere_rows();
void coordinate_rows();
void polygon_rows();
void pfl_row();
void gradient_rows();
void note_row();
void option_rows();
void index_row();
void tn5_row();

// Restarts the per-range state of the writers that keep their own (special apertures).
void reset_special_aperture_listing();
// The summary row's per-range state: the tables collected so far.
special_tables& special_scan_result();
extern int special_scan_mode;
