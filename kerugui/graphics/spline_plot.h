#pragma once
// Cubic spline fit, evaluation and plot. A slope above 9.9e29 (pass 1e30) is estimated
// from the data at that end.

// Second derivatives y2 at the n knots: 0; -192 when the abscissae do not increase;
// -10 without memory (y2 untouched).
int spline_fit(const double* x, const double* y, int n, double start_slope, double end_slope, double* y2);
// The same with both ends free (second derivative 0 there): the natural spline.
int spline_fit_natural(const double* x, const double* y, int n, double* y2);
// Value at t (the end values outside the knots): 0; -192 when the bracketing knots coincide.
int spline_eval(const double* x, const double* y, const double* y2, int n, double t, double& result);
// Draws the spline in the output window, steps segments per interval; swap draws it
// vertically (value, t).
int plot_spline(const double* x, const double* y, const double* y2, int n, int steps, int swap);
