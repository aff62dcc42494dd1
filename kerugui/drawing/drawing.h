// Lens drawing and CAD export as the rest of the program sees it: the built-ins it installs.
#pragma once

#include "drawing/conditions_sheet.h"

// Fills the drawing's tables and installs the lens-drawing, ray-drawing and export built-ins
// (slots 262-267 and 269) and the conditions sheet (slot 153) into the run time's table.
void register_drawing_builtins();
// Lens entry's links to the lens drawing (lensentry/entry_links.h); part of the registration.
void install_drawing_entry_links();
