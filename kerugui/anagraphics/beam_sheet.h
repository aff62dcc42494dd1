// The Gaussian beam spreadsheet: an input beam given by any two of its quantities at a
// chosen surface, completed, carried to the last surface, listed and plotted.
#pragma once

struct cell_event_record;

// Built-in slot 131.
int open_beam_sheet();
int beam_sheet_callback(cell_event_record& event);
// Completes and transfers the beam and prints the sheet; 0, -2061 or -10.
int print_beam_sheet();
