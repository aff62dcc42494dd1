// The tolerance listings behind their built-ins.
#pragma once

struct tolerance_range {
  int first, last;
};

// The surfaces a listing's arguments (all-surfaces flag, first, last) choose.
tolerance_range listing_range();
void list_surface_tolerances(tolerance_range range);
// 0, or -3458 when the lens has no complete element.
int list_element_tolerances(tolerance_range range);
