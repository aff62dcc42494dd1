#pragma once
// The database sheet in the spreadsheet area.

#include <string>

#include "textout/database/cdb_table.h"

// The field number of column 0's cells; column c's cells have this number plus c.
constexpr int cdb_first_cell_field = 100;

// The field code of a cell of column c: its kind follows the locks, the choice list and
// the type.
int cdb_cell_code(const cdb_table& t, int c);
// A cell as the sheet shows it: a real outside the format's range with alt_format.
std::string cdb_cell_text(const cdb_column& column, const cdb_value& v);
// False for a real its column is too narrow to show even with an exponent.
bool cdb_cell_fits(const cdb_column& column, const cdb_value& v);
// The sheet window's title: "Table" and the file's name.
std::string cdb_sheet_title();
// Prints the whole sheet into the current output target.
void cdb_sheet_display();
// Moves the leftmost column by |n| shown columns and redraws.
void cdb_sheet_scroll_columns(int n);
// Whether the sheet can move sideways (direction -1 left, +1 right) to show another column.
bool cdb_sheet_can_scroll(int direction);
// A field code of a table cell, not of a button, heading or row number.
bool cdb_sheet_data_cell(int code);
// When the sheet is open: clears the spreadsheet area, prints the sheet and refreshes.
void cdb_redraw_sheet();
bool cdb_sheet_open();
struct cell_event_record;
// The database sheet level's cell callback.
int cdb_sheet_callback(cell_event_record& event);
// The sheet's event bookkeeping back to program start (tests).
void cdb_reset_sheet_events();
// Menu action 56: the row bookkeeping of the sheet's events back to the first row.
void cdb_sheet_reset_rows();
