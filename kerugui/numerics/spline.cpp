// The current cubic spline. With four or more points its second derivatives come from a
// tridiagonal system whose end rows match the third derivative of the cubic through the
// first (last) four points, so a cubic is reproduced exactly.
#include "numerics/numerics.h"
#include "base/base.h"
#include "numerics_state.h"

#include <algorithm>

namespace {

struct Spline {
  double* x = nullptr;
  double* y = nullptr;
  double* b = nullptr;
  double* c = nullptr;
  double* d = nullptr;
  int capacity = 0;   // points
  int intervals = 0;  // 0 when no spline is set up
  int last = 0;       // interval used last
};

Spline spline;

void release_spline() {
  for (double** v : {&spline.x, &spline.y, &spline.b, &spline.c, &spline.d}) *v = mem_free(*v);
  spline = Spline{};
}

bool grow_spline(int m) {
  if (m <= spline.capacity) return true;
  release_spline();
  for (double** v : {&spline.x, &spline.y, &spline.b, &spline.c, &spline.d})
    if (!(*v = static_cast<double*>(mem_alloc(m, sizeof(double))))) {
      release_spline();
      return false;
    }
  spline.capacity = m;
  return true;
}

// Half the second derivative at every knot (into C) and from it B and D, for m >= 4.
bool solve_curvatures(const double* h, const double* s, int m) {
  double* work[5] = {};
  for (double*& v : work)
    if (!(v = static_cast<double*>(mem_alloc(m, sizeof(double))))) {
      for (double* w : work) mem_free(w);
      return false;
    }
  double* u = work[0];
  double* l = work[1];
  double* r = work[2];
  double* g = work[3];
  double* q = work[4];
  for (int i = 1; i <= m - 2; ++i) {
    u[i] = 0.5 * h[i] / (h[i] + h[i - 1]);
    l[i] = 0.5 - u[i];
    r[i] = 1.5 * (s[i] - s[i - 1]) / (h[i] + h[i - 1]);
  }
  u[0] = -1.0;
  l[m - 1] = -1.0;
  r[0] = -2.0 * h[0] * (r[2] - r[1]) / (h[0] + h[1] + h[2]);
  r[m - 1] = 2.0 * h[m - 2] * (r[m - 2] - r[m - 3]) / (h[m - 4] + h[m - 3] + h[m - 2]);

  g[m - 1] = 1.0;
  q[m - 1] = r[m - 1];
  for (int i = m - 2; i >= 0; --i) {
    g[i] = 1.0 / (1.0 - l[i + 1] * g[i + 1] * u[i]);
    q[i] = r[i] - g[i + 1] * q[i + 1] * u[i];
  }
  double* C = spline.c;
  C[0] = g[0] * q[0];
  for (int i = 1; i <= m - 1; ++i) {
    C[i] = (q[i] - l[i] * C[i - 1]) * g[i];
    spline.b[i - 1] = s[i - 1] - (2.0 * C[i - 1] + C[i]) * h[i - 1] / 3.0;
    spline.d[i - 1] = (C[i] - C[i - 1]) / (3.0 * h[i - 1]);
  }
  for (double* w : work) mem_free(w);
  return true;
}

int build_spline(const double* x, const double* y, int m) {
  if (m < 2) return -192;
  if (!grow_spline(m)) return status_no_room;
  std::copy(x, x + m, spline.x);
  std::copy(y, y + m, spline.y);
  auto* h = static_cast<double*>(mem_alloc(m, sizeof(double)));
  auto* s = static_cast<double*>(mem_alloc(m, sizeof(double)));
  int status = 0;
  if (!h || !s) status = status_no_room;
  for (int i = 0; status == 0 && i < m - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    if (!(h[i] > 0.0)) status = -192;
    else s[i] = (y[i + 1] - y[i]) / h[i];
  }
  if (status == 0) {
    double* B = spline.b;
    double* C = spline.c;
    double* D = spline.d;
    if (m == 2) {
      B[0] = s[0];
      C[0] = D[0] = 0.0;
    } else if (m == 3) {
      C[0] = C[1] = (s[1] - s[0]) / (h[0] + h[1]);
      B[0] = s[0] - C[0] * h[0];
      B[1] = s[0] + C[0] * h[0];
      D[0] = D[1] = 0.0;
    } else if (!solve_curvatures(h, s, m)) {
      status = status_no_room;
    }
  }
  mem_free(h);
  mem_free(s);
  return status;
}

}  // namespace

int spline_setup(const double* x, const double* y, int m) {
  spline.intervals = 0;
  const int status = build_spline(x, y, m);
  if (status != 0) return status;
  spline.intervals = m - 1;
  spline.last = 0;
  return 0;
}

int spline_eval_deriv(double x, double* value, double* slope) {
  if (spline.intervals == 0) return -193;
  const double* X = spline.x;
  const int n = spline.intervals;
  if (x < X[0]) {
    *value = spline.y[0];
    *slope = 0.0;
    return 0;
  }
  int k = x < X[spline.last] ? 0 : spline.last;
  while (k < n && x > X[k + 1]) ++k;
  if (k == n) {
    spline.last = n - 1;
    *value = spline.y[n];
    *slope = 0.0;
    return 0;
  }
  const double t = x - X[k];
  *value = ((spline.d[k] * t + spline.c[k]) * t + spline.b[k]) * t + spline.y[k];
  *slope = (3.0 * spline.d[k] * t + 2.0 * spline.c[k]) * t + spline.b[k];
  spline.last = k;
  return 0;
}

namespace numerics_state {

void reset_spline() { release_spline(); }

}  // namespace numerics_state
