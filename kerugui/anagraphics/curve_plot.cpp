// One sampled function drawn as a cubic spline through equally spaced samples.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/plot_frames.h"
#include "graphics/graphics.h"

namespace {

constexpr int curves_not_fitted = -2272;

// The clamped spline's second derivatives with end slopes from one-sided differences
// (-11 y0 + 18 y1 - 9 y2 + 2 y3) / 6h, or the three-point form for three samples.
void equal_spacing_spline(const double* y, int n, double h, std::vector<double>& m) {
  const double h2 = h * h;
  std::vector<double> g(static_cast<size_t>(n)), u(static_cast<size_t>(n + 1));
  g[0] = -0.5;
  u[0] = n == 3 ? 1.5 * (y[0] - 2 * y[1] + y[2]) / h2 : 0.5 * (5 * y[0] - 12 * y[1] + 9 * y[2] - 2 * y[3]) / h2;
  for (int i = 1; i <= n - 2; ++i) {
    const double p = 0.5 * g[i - 1] + 2;
    g[i] = -0.5 / p;
    u[i] = (3 * (y[i + 1] - 2 * y[i] + y[i - 1]) / h2 - 0.5 * u[i - 1]) / p;
  }
  const double un = n == 3 ? 1.5 * (y[n - 3] - 2 * y[n - 2] + y[n - 1]) / h2
                           : 0.5 * (-2 * y[n - 4] + 9 * y[n - 3] - 12 * y[n - 2] + 5 * y[n - 1]) / h2;
  m.assign(static_cast<size_t>(n), 0.0);
  m[n - 1] = (un - 0.5 * u[n - 2]) / (0.5 * g[n - 2] + 1);
  for (int k = n - 2; k >= 0; --k) m[k] = g[k] * m[k + 1] + u[k];
}

struct curve_pen {
  int mode;
  double* out;
  bool not_below_zero;
  int next = 0;
  void point(double x, double y, bool first) {
    if (not_below_zero) y = std::max(y, 0.0);
    if (mode == 2) {
      out[next++] = y;
    } else if (mode == 0) {
      first ? gfx_move(x, y) : gfx_draw(x, y);
    } else {
      first ? gfx_move(y, x) : gfx_draw(y, x);
    }
  }
};

double plotted(double v, double q) { return std::fabs(v) <= 1e-40 ? 0.0 : v * q; }

}  // namespace

int plot_curves(int count, double start, double step, int steps, double scale, int mode, int marker,
                const double* values, double* out, bool not_below_zero) {
  if (count < 1) return 0;
  if (steps < 1) steps = 1;
  int divisor_markers = 4;
  if (marker < 0) {
    divisor_markers = 2;
    marker = -marker;
  }
  const double divisor = std::fabs(scale) < 1e-40 ? 1.0 : scale;
  const double q = 1 / divisor;
  const double size = mode == 2 ? 0 : curve_marker_size();
  curve_pen pen{mode, out, not_below_zero};
  const auto mark = [&](int i) {
    const double x = start + i * step, v = values[i] * q;
    mode == 0 ? gfx_move(x, v) : gfx_move(v, x);
    gfx_marker(marker, size);
  };

  if (count < 3) {
    if (mode == 2) {
      out[0] = values[0] * q;
      int k = 1;
      for (int i = 0; i + 1 < count; ++i) {
        const double w = plotted(values[i], q), delta = (values[i + 1] - values[i]) / (divisor * steps);
        for (int j = 1; j <= steps; ++j) out[k++] = w + j * delta;
      }
      return 0;
    }
    pen.point(start, values[0] * q, true);
    for (int i = 0; i < count; ++i) {
      pen.point(start + i * step, plotted(values[i], q), false);
      if (marker > 0) gfx_marker(marker, size);
    }
    return 0;
  }

  std::vector<double> m;
  bool fitted = false;
  if (mode != 2 && out != nullptr) {
    std::vector<double> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) x[i] = i * step;
    m.assign(static_cast<size_t>(count), 0.0);
    if (spline_fit(x.data(), values, count, out[0], 1e30, m.data()) != 0) return curves_not_fitted;
    fitted = true;
  } else {
    equal_spacing_spline(values, count, step, m);
  }

  const double h = step;
  if (mode != 2) pen.point(start, values[0] * q, true);
  for (int i = 0; i + 1 < count; ++i) {
    const double a = values[i], b = values[i + 1], m0 = m[i], m1 = m[i + 1];
    const double c1 = (b - a) / h - (2 * h * m0 + h * m1) / 6, c2 = m0 / 2, c3 = (m1 - m0) / (6 * h);
    const int points = i + 2 == count ? steps + 1 : steps;
    for (int j = 1; j <= points; ++j) {
      const double dx = (j - 1) * h / steps;
      double y = ((c3 * dx + c2) * dx + c1) * dx + a;
      y = plotted(y, q);
      if (mode == 0 && fitted && y < 0) y = -y;
      pen.point(start + i * h + dx, y, false);
    }
  }
  if (mode != 2 && marker > 0) {
    gfx_line_style(0);
    const int every = count / divisor_markers;
    for (int i = 0; i < count; ++i) {
      const bool due = count > 3 ? every > 0 && i % every == 0 : i == 0 || i == count - 1;
      if (due) mark(i);
    }
  }
  return 0;
}
