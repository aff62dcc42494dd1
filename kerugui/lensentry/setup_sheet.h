// The paraxial setup spreadsheet.
#pragma once

struct cell_event_record;

// Built-in slot 130: opens the sheet.
int open_setup_sheet();
int setup_sheet_callback(cell_event_record& event);
