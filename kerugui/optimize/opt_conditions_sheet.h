// The spreadsheet of the optimization conditions, opened over the lens spreadsheet.
#pragma once

struct cell_event_record;

int open_optimization_conditions_sheet();
int opt_conditions_sheet_callback(cell_event_record& event);
