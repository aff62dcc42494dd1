// Arithmetic on the drawing's three-component points and directions.
#pragma once

#include <cmath>

#include "drawing/drawing_state.h"

inline point3 add(const point3& p, const point3& q) { return {p[0] + q[0], p[1] + q[1], p[2] + q[2]}; }
inline point3 scale(const point3& p, double f) { return {p[0] * f, p[1] * f, p[2] * f}; }
inline point3 sub(const point3& p, const point3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
inline point3 cross(const point3& p, const point3& q) {
  return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
inline double dot(const point3& p, const point3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
// The direction of p; (0, 0, 0) stays as it is.
inline point3 unit(const point3& p) {
  const double n = std::sqrt(dot(p, p));
  return n > 1e-300 ? point3{p[0] / n, p[1] / n, p[2] / n} : point3{0, 0, 0};
}
