// Full scales of plot axes.
#pragma once

// The full scale of an axis for data of the given extent. A preset Graphics_scale serves
// one plot (mode 10 neither uses nor clears it); otherwise the mantissa is rounded up to
// 2, 5 or 10 (modes 1 and 10), to the nearest integer (3) or down (any other), and bounded
// below by Graphics_minimum_scale. Graphics_current_scale receives the result.
double axis_nice_scale(double extent, int mode);

// The scale of a plot's values: a given scale, else axis_nice_scale of the largest value.
double plot_value_scale(double argument, double largest);
