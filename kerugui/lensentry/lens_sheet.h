// The lens spreadsheet: one row per surface in a spreadsheet level, every value a cell
// whose edits run the lens-entry routines, an undo copy of the lens kept while it is open,
// and the user's "Lse_callback" procedure told of every change.
#pragma once

#include <cstdint>
#include <string>

#include "lens/lens.h"

struct cell_event_record;

extern int lens_sheet_active;     // from the open event to the close event
extern byte_t lens_sheet_open;    // from the open event to a close that ends the sheet
extern int lens_sheet_suspended;  // another level covers the sheet: no new undo copy
// The stock-lens dialog was opened by the sheet's own row command, whose redrawn rows show the
// insertion; one opened by a typed line says what it inserted, as it does with no sheet.
extern bool stock_lens_from_sheet_row;
extern byte_t lens_sheet_drawn;
extern int sheet_configuration_snapshot;
extern byte_t sheet_radius_mode;  // 1 radii (field 1), 0 curvatures (field 10)
extern int sheet_selection_first, sheet_selection_last;

// Opens the sheet on the current lens (radii unless preference 58 says curvatures).
void open_lens_spreadsheet();
// The sheet as the next spreadsheet level, rows rows high, with its prompt.
void open_lens_sheet_level(int rows);
int lens_sheet_callback(cell_event_record& event);
// Redraws the open sheet after a change made elsewhere (nothing while it is not shown);
// with_catalog then opens the stock-lens list as well and returns its status.
int refresh_lens_views(int with_catalog);
// The sheet's height for the lens: 9 rows up to two surfaces, else the image surface + 5.
int lens_sheet_rows();
// The sheet's first cursor cell for the lens: the entrance beam radius for an object at
// infinity, else the object-space NA.
int lens_sheet_first_field();
// A command replacing the whole lens while the sheet is open (a lens file read, a new
// lens): first the sheet steps aside, keeping the old lens in a slot of its own and leaving
// its context; then either it takes the new lens (the new undo copy, the rows for its
// surfaces, the cursor on the given cell once the sheet is printed again, or on its own cell
// for code 0) or the old lens comes back from that slot. Both enter the sheet's context again.
void lens_sheet_step_aside();
void lens_sheet_take_new_lens(int cursor_code, int cursor_id);
void lens_sheet_restore_old_lens();
// Built-in slot 101: the row commands 273-284 go to the open sheet as row events.
int open_lens_spreadsheet_cmd();
// Built-in slot 106.
int refresh_lens_spreadsheet();
// The drawing-and-callback step for sheets that follow the lens sheet's convention.
int redraw_lens_and_notify(int a, int b, int c);

// Prints the whole sheet into the spreadsheet area.
void render_lens_sheet();
// The heading line of the sheets and editors of one surface: its number, and its group's kind.
void print_surface_heading(int s);
// A number cell of the sheets: the field, then the value as the standard number.
void print_value_cell(int code, int id, double value);
// The number behind a cell; 0 for codes without one.
double lens_cell_value(int code, int row);
double lens_object_cell_value(int code);
// The effective focal length the sheet shows: -(Y H) / (Y u + H v).
double sheet_focal_length();
// Test-glass stepping of a radius (or, shown as a curvature, a curvature) cell: kind 9 steps
// the curvature up, 10 down, 11 to the nearest test-glass radius. Past the flattest radius
// the surface is flat.
constexpr int sheet_step_up = 9, sheet_step_down = 10, sheet_step_nearest = 11;
double test_glass_step(int kind, double v, bool shows_curvature);
// The text offered for editing a cell (the cell's id is row, its surface current): the
// command that would set it, or nothing. The special-data cell instead shows the surface's
// note and special-data summary in the message line.
constexpr int sheet_cell_text_size = 160;
std::string lens_sheet_cell_text(int field_code, int row);
// The names of the special data a surface carries, "; " between them, at most 255 characters.
std::string special_data_summary(const surface_record& r);
// The sheet's state back to a fresh process (tests).
void reset_lens_sheet();
