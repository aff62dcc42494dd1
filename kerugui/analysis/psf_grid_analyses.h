// Figures of a point-spread grid (build_psf_grid): centroid, peak and widths, encircled and
// ensquared energy, all over a square window centred on the grid so that the far tails
// and the FFT's wrap-around stay out. Offsets are in samples from the centre (n/2, n/2),
// x to the right (columns), y upward (lower rows).
#pragma once

// The odd window size used for a requested one: n - 1 when w < 1 or w >= n, an even size
// lowered by one.
int psf_window(int w, int n);

// Intensity centroid over the window; (0, 0) for a dark window.
void grid_centroid(double** grid, double& x, double& y, int n, int w);

struct psf_peak {
  double fwhm_x, fwhm_y;          // full widths at half maximum
  double width_e2_x, width_e2_y;  // full widths at 1/e^2 of the maximum
  double x, y, value;             // sub-sample peak position and value
};
// Peak (refined by the local quadratic when its 3 x 3 neighbourhood lies in the window)
// and the widths through it along the grid axes, in units of spacing.
psf_peak psf_peak_and_widths(double** grid, double spacing, int n, int w);

// count outputs about the centre (cx, cy). energy_at_distance: output i is the fraction of
// the window's energy within distance i step; otherwise the distance within which the
// fraction i step lies. Distances are the radius of a circle, or the full side of a
// square. 0, -10 without memory, or the status of spline_fit.
int psf_encircled_energy(double** grid, double* out, double step, double cx, double cy, int count, int n, int w,
                         bool energy_at_distance);
int psf_ensquared_energy(double** grid, double* out, double step, double cx, double cy, int count, int n, int w,
                         bool energy_at_distance);
