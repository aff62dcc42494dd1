#pragma once
// Installs the built-ins of the graphics windows and the general built-ins of the language
// into the slot table: each wrapper reads the current argument array and calls the
// subsystem's own C function.

// Slots 16 (graphics-window codes 27-30, 42-45, 52-58, 69-76), 19 (text settings), 20
// (move, draw, viewport, user window), 21 (point arrays), 24 (zoom) and 26-28 (movies).
void register_graphics_builtins();
// Slots 44 and 45: contour and surface plots of two-dimensional arrays.
void register_plot_builtins();
// The general built-ins of the language: printing, scripts, strings, mathematics, arrays,
// linear algebra, splines, FFT, sorting, file slots and formatted reading.
void register_general_builtins();
