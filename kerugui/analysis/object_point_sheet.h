// The object-point spreadsheet (built-in slot 219): the fractional object coordinates and
// the current wavelength that every spot and wavefront analysis takes. A change makes the
// next analysis trace the chief ray and the spot diagram anew; leaving with cancel puts the
// lens back as it was when the sheet opened.
#pragma once

#include "textout/textout.h"

int open_object_point_sheet();
int object_point_sheet_callback(cell_event_record& event);
