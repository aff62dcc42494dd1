#pragma once
// A rectangular grid of values as a false-colour (or grey) OpenGL picture: each sample a
// coloured patch, smooth or flat, optionally in decibels, with an optional colour bar and
// its value labels. A sample of magnitude 1e20 or more is missing.

#include <array>

struct surface_range {
  double low = 0;
  double high = 0;
};

// The value range: the given limits (taken as they are, in decibels with the flag), or,
// when they are closer than 1e-40, the valid samples' range, moved apart by 1e-20 each way
// when flat and converted to decibels with the flag.
surface_range surface_plot_range(const double* const* z, int rows, int cols, bool decibel, double low, double high);
// Where the widest of the colour bar's labels ends, in the picture's x (the grid spans -1 to 1).
double surface_labels_right(const surface_range& range);
// The colour-scale entry (0 lowest .. 47 highest) of a value.
int surface_colour_entry(double v, const surface_range& range);
// The 48 colours of the scale, violet through green and yellow to dark red.
const std::array<std::array<unsigned char, 3>, 48>& surface_colour_scale();
// Renders the grid into the OpenGL list open in the current graphics window: 0, or -10
// without memory.
int plot_surface_gl(const double* const* z, int rows, int cols, int decibel, double low, double high, int smooth,
                    int colour, int bar);
