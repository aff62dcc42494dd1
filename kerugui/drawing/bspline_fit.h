// Cubic B-splines that pass through their samples: the control values of a tensor-product
// patch whose surface takes given values at given parameters.
#pragma once

#include <vector>

// The values of the n cubic basis functions at u, from the first to the last knot, over a
// full knot vector (n + 4 knots, not decreasing); the last knot belongs to the last interval.
std::vector<double> cubic_bspline_basis(const std::vector<double>& knots, int n, double u);

// Control values c (row-major, n x n) of the patch sum c[i][j] B_i(u) B_j(v) that takes the
// value z[a][b] at (t[a], t[b]) for every a, b; n is t's size. Empty when the samples cannot
// be interpolated (a singular collocation matrix, or no memory).
std::vector<double> interpolating_patch(const std::vector<double>& knots, const std::vector<double>& t,
                                        const std::vector<double>& z);
