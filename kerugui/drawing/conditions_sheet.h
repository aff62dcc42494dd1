// The drawing-conditions spreadsheet: its layout, its cell callback and the command that
// opens it.
#pragma once

struct cell_event_record;

// Lays the sheet out into the spreadsheet level being drawn.
void print_drawing_conditions_sheet();
int drawing_conditions_callback(cell_event_record& event);
// Opens the sheet as the next level, the bundle count + 9 rows high.
int open_drawing_conditions_sheet();
// The sheet's state back to a fresh process (tests).
void reset_drawing_conditions_sheet();
