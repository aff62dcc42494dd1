#pragma once
// The slider-set sheet (built-in slot 239): a spreadsheet level where the user edits the set,
// loads and saves it; closing it shows the sliders.

#include "textout/textout.h"

int slider_set_sheet_callback(cell_event_record& event);
// Opens the sheet after the command: 0.
int slider_window_open();
