// Drawing one fan's samples as curves: runs of good samples, over the nominal pupil
// coordinate (the curve plotter) or over a special abscissa (a spline through the pairs).
#pragma once

#include <vector>

constexpr double failed_sample = 1e20;

struct fan_samples {
  std::vector<double> values;     // one per ray; failed_sample for a failed ray (aperture check)
  std::vector<double> abscissae;  // the special abscissa per ray, or empty
  double start = -1;              // pupil coordinate of the first ray
  double step = 0;                // pupil step between rays
};

// Draws the runs of a fan in the current user window; value_scale is the curve plotter's
// divisor (special abscissae carry values already divided). marker < 0 marks every k/2-th
// sample. Returns the status of the last curve operation.
int draw_fan_runs(const fan_samples& fan, bool split_runs, double value_scale, int marker);
