#pragma once
// Contour lines of a rectangular grid: the levels, the level lines as chains of points in
// plot units, and the plot with its smoothed curves and legend. A sample of magnitude 1e20
// or more is missing. The larger grid dimension spans -1 to 1; rows run along x.

#include <vector>

struct contour_point {
  double x = 0;
  double y = 0;
};
// A chain is closed when its last point repeats its first.
using contour_chain = std::vector<contour_point>;

// Level i of count (10 when count < 1), the highest first: the listed values, or equally
// spaced from high down to low; equal low and high with two or more levels take the range
// of the valid samples (in decibels with the flag).
std::vector<double> contour_levels(const double* const* z, int rows, int cols, int count, double low, double high,
                                   bool decibel, const double* listed);
// The level line of one level, chained; epsilon tells a saddle crossing from a normal one.
std::vector<contour_chain> contour_level_chains(const double* const* z, int rows, int cols, double level,
                                                double epsilon, bool decibel);
// Draws the contours into the current graphics window: 0, or -10 without memory. listed
// takes count levels from levels (which must hold them); legend draws the level values
// left of the plot under the title message (none when 0).
int plot_contour(const double* const* z, int rows, int cols, int count, double low, double high, int decibel,
                 int line_styles, int legend, int title, int listed, const double* levels);
