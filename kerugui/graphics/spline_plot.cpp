// Cubic spline through tabulated points, with end slopes given or estimated from the
// data (the cubic or parabola through the end knots), so the curve does not flatten at
// its ends as a natural spline would.

#include "graphics/spline_plot.h"

#include <optional>

#include "base/base.h"
#include "graphics/gfx_window.h"
#include "numerics/memory.h"

namespace {

constexpr double slope_from_data = 9.9e29;
constexpr int status_not_increasing = -192;

// Derivative at x[0] of the cubic through four knots, or of the parabola through three;
// false when the knots do not allow it.
bool end_slope(const double x[4], const double y[4], int knots, double& s) {
  const double h1 = x[1] - x[0], h2 = x[2] - x[0];
  const double d12 = x[2] - x[1];
  if (knots >= 4) {
    const double h3 = x[3] - x[0];
    const double d13 = x[3] - x[1], d23 = x[3] - x[2];
    if (h1 > 0 && h2 > 0 && h3 > 0 && d12 > 0 && d13 > 0 && d23 > 0) {
      s = -y[0] * (1 / h1 + 1 / h2 + 1 / h3) + h2 * h3 * y[1] / (h1 * d12 * d13) - h3 * h1 * y[2] / (d12 * h2 * d23) +
          h2 * h1 * y[3] / (h3 * d13 * d23);
      return true;
    }
  }
  if (h1 > 0 && h2 > 0 && d12 > 0) {
    s = -(h1 + h2) * y[0] / (h1 * h2) + h2 * y[1] / (h1 * d12) - h1 * y[2] / (h2 * d12);
    return true;
  }
  return false;
}

double interval_value(const double* x, const double* y, const double* y2, int lo, int hi, double t) {
  const double h = x[hi] - x[lo];
  const double a = (x[hi] - t) / h;
  const double b = (t - x[lo]) / h;
  return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6;
}

}  // namespace

namespace {

// The tridiagonal system of the cubic spline, an end clamped to its slope or, without one,
// free; forward elimination, then back substitution.
int solve_spline(const double* x, const double* y, int n, std::optional<double> s1, std::optional<double> sn,
                 double* y2) {
  if (n < 3) {
    for (int i = 0; i < n; ++i) y2[i] = 0;
    return 0;
  }
  for (int i = 1; i < n; ++i)
    if (x[i - 1] >= x[i]) return status_not_increasing;
  double* u = static_cast<double*>(mem_alloc(n, sizeof(double)));
  if (!u) return status_no_room;
  if (s1) {
    y2[0] = -0.5;
    u[0] = 3 / (x[1] - x[0]) * ((y[1] - y[0]) / (x[1] - x[0]) - *s1);
  } else {
    y2[0] = u[0] = 0;
  }
  for (int i = 1; i < n - 1; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2;
    y2[i] = (sig - 1) / p;
    u[i] =
        (6 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) / (x[i + 1] - x[i - 1]) -
         sig * u[i - 1]) /
        p;
  }
  double qn = 0, un = 0;
  if (sn) {
    qn = 0.5;
    un = 3 / (x[n - 1] - x[n - 2]) * (*sn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  }
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
  mem_free(u);
  return 0;
}

}  // namespace

int spline_fit(const double* x, const double* y, int n, double start_slope, double end_slope_value, double* y2) {
  if (n < 3) return solve_spline(x, y, n, std::nullopt, std::nullopt, y2);
  const int knots = n > 3 ? 4 : 3;
  std::optional<double> s1;
  if (start_slope <= slope_from_data) {
    s1 = start_slope;
  } else if (double s = 0; end_slope(x, y, knots, s)) {
    s1 = s;
  }
  std::optional<double> sn;
  if (end_slope_value <= slope_from_data) {
    sn = end_slope_value;
  } else {
    // The last knots read backwards: the slope of the mirrored data is the negative one.
    double xr[4], yr[4];
    for (int k = 0; k < knots; ++k) {
      xr[k] = -x[n - 1 - k];
      yr[k] = y[n - 1 - k];
    }
    if (double s = 0; end_slope(xr, yr, knots, s)) sn = -s;
  }
  return solve_spline(x, y, n, s1, sn, y2);
}

int spline_fit_natural(const double* x, const double* y, int n, double* y2) {
  return solve_spline(x, y, n, std::nullopt, std::nullopt, y2);
}

int spline_eval(const double* x, const double* y, const double* y2, int n, double t, double& result) {
  if (t > x[n - 1]) {
    result = y[n - 1];
    return 0;
  }
  if (t < x[0]) {
    result = y[0];
    return 0;
  }
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (t < x[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  if (x[hi] - x[lo] == 0) return status_not_increasing;
  result = interval_value(x, y, y2, lo, hi, t);
  return 0;
}

int plot_spline(const double* x, const double* y, const double* y2, int n, int steps, int swap) {
  const auto point = [swap](double t, double v, bool move) {
    const double px = swap ? v : t;
    const double py = swap ? t : v;
    move ? gfx_move(px, py) : gfx_draw(px, py);
  };
  point(x[0], y[0], true);
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j < steps; ++j) {
      const double t = x[i] + (x[i + 1] - x[i]) * j / steps;
      point(t, interval_value(x, y, y2, i, i + 1, t), false);
    }
  }
  point(x[n - 1], y[n - 1], false);
  gfx_flush(0);
  return 0;
}
