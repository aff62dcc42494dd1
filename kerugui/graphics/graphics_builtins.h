#pragma once
// The graphics windows' built-ins, installed into the run time's slot table at start-up.

#include <string>

// Slots 16 (graphics-window codes 27-30, 42-45, 52-58, 69-76), 19 (text settings), 20
// (move, draw, viewport, user window), 21 (point arrays), 24 (zoom), 26-28 (movies), 50
// (the layout's screen constants), 114
// (printing a window), 239 and 240 (slider sets), the plots below, and the graphics-window
// codes 31 and 33 of the print built-in.
void register_graphics_builtins();
// Slots 44 to 46: contour and surface plots of two-dimensional arrays, and the spline through
// the points of two general arrays.
void register_plot_builtins();
