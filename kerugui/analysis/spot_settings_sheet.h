// The spot settings spreadsheet (built-in slot 210): divisions, polychromatic tracing,
// apodisation and its sizes, the display switch and the transfer-function values, edited in
// place. The lens is kept in a slot while it is open, so that leaving with cancel undoes
// the edits; leaving the sheet the command opened lists the new spot diagram.
#pragma once

#include "textout/textout.h"

int open_spot_settings_sheet();
int spot_settings_sheet_callback(cell_event_record& event);
