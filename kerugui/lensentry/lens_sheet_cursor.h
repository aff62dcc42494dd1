#pragma once
// Where the lens spreadsheet's cursor goes when a new lens is made while the sheet is open.

// Whether the new lens puts the cursor on its own first cell: the cursor stands on the
// object's aperture cell, or the sheet has no cursor of its own (a level lies over it). Else
// the cursor keeps its cell, the sheet's rows keeping it in the new lens.
bool lens_sheet_cursor_on_aperture();
