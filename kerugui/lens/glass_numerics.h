#pragma once
// The two numeric helpers the glass code needs: the polynomial through n points by
// Neville's tableau (status 0, or -1 for fewer than two points or equal abscissae),
// and rounding to a number of significant digits.

int neville_interp(const double* xa, const double* ya, int n, double x, double& y);
double round_to_significant(double value, int digits);
