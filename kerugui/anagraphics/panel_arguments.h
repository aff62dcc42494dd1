// What the rows of report panels share: per-panel arrays handed by reference (read from the
// last element to the first), results written back into the caller's variables, the default
// layout and the panel of a field point that could not be traced.
#pragma once

#include "ccl/ccl.h"
#include "graphics/graphics.h"

// Element k of an array argument (numbered from 0) of either numeric type or a text's bytes;
// 0 past its end.
double panel_array_element(int argument, int k);
// Element k read as a panel's display kind, which the layout keeps in a byte: the whole part of
// a value from 0 to 255, -1 (a kind no panel draws) for any other, NaN included.
int panel_array_kind(int argument, int k);
// Whether the argument is an array of at least count elements.
bool panel_array_holds(int argument, int count);
// A result written into a double array element or a double variable; others are left alone.
void set_panel_result(ccl_value* v, int k, double x);
void set_panel_result(ccl_value* v, double x);

// Panel i of count: the given viewport, or with a pair of zeros side by side across the top
// of the window (x 0.05..0.95, y 0.55..1).
gfx_view_rect panel_viewport(double x0, double x1, double y0, double y1, int i, int count);

// "N/A" in the middle of the panel.
void draw_unavailable_panel();
