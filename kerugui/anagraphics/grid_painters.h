// The two painters of a square grid of samples (rows of doubles, 1e20 where a sample has
// no value): a map of filled cells coloured by value or as fringes, and an oblique view of
// the rows as profiles with hidden lines removed. Both draw into the current window only;
// the caller clears it, fits the user window and draws the rest.
#pragma once

// The user-window targets the callers fit with set_equal_scale_window.
constexpr double grid_map_target[4] = {-1.2, 1.2, -1.1, 1.4};
constexpr double grid_perspective_target[4] = {-1500, 32220, -2500, 24000};

// Cells of an n x n grid from row first: transposed (non-zero) takes grid[first + j][i] for
// column i, row j; scheme 0 runs colours 185 (low) to 138 (high), other schemes 9 to 41; a
// fringe period of 1e-8 or more in magnitude paints fringes with the two tilts instead.
// The longer side of the picture is 2.15 units; aspect is width/height. 0 or -10.
int plot_grid_map(int transposed, int scheme, int n, int first, double** grid, double low, double high,
                  double fringe_period, double tilt_second, double tilt_first, double aspect);

// Rows of the grid as profiles, front to back, each rising 5000 x value / height_unit above
// its base; style 0 leaves an empty border (pupil maps), style 1 none (spread maps). The
// aspect ratio squeezes the grid into fewer rows or columns. 0, -10 or status_prepared.
int plot_grid_perspective(int transposed, int n, int first, double** grid, double low, double high, double height_unit,
                          double aspect, int style);
