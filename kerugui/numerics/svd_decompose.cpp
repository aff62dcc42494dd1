// Singular value decomposition by the Golub-Reinsch method: Householder reduction to upper
// bidiagonal form, accumulation of both transformations, then implicitly shifted QR steps on
// the bidiagonal until every superdiagonal element is negligible.
#include "solver_workspace.h"

#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>

using solver::ws;

namespace {

constexpr int max_sweeps = 30;

double sign_of(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

// Columns p and q of m (over its first count rows) turned by the plane rotation (c, s).
void rotate_columns(double** m, int count, int p, int q, double c, double s) {
  for (int j = 0; j < count; ++j) {
    const double y = m[j][p];
    const double z = m[j][q];
    m[j][p] = y * c + z * s;
    m[j][q] = z * c - y * s;
  }
}

// Reflections from the left zero column i below the diagonal, those from the right zero
// row i beyond the superdiagonal; w receives the diagonal, e the superdiagonal (e[i] joins
// columns i - 1 and i, e[0] = 0). The reflection vectors stay in a. Returns the largest
// |w[i]| + |e[i]|, the scale against which elements count as negligible.
double bidiagonalize(double** a, int rows, int n, double* w, double* e) {
  double g = 0.0;
  double scale = 0.0;
  double norm = 0.0;
  for (int i = 0; i < n; ++i) {
    const int l = i + 1;
    e[i] = scale * g;

    g = scale = 0.0;
    for (int k = i; k < rows; ++k) scale += std::fabs(a[k][i]);
    if (scale != 0.0) {
      double s = 0.0;
      for (int k = i; k < rows; ++k) {
        a[k][i] /= scale;
        s += a[k][i] * a[k][i];
      }
      const double f = a[i][i];
      g = -sign_of(std::sqrt(s), f);
      const double h = f * g - s;
      a[i][i] = f - g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = i; k < rows; ++k) sum += a[k][i] * a[k][j];
        const double factor = sum / h;
        for (int k = i; k < rows; ++k) a[k][j] += factor * a[k][i];
      }
      for (int k = i; k < rows; ++k) a[k][i] *= scale;
    }
    w[i] = scale * g;

    g = scale = 0.0;
    if (i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0.0) {
        double s = 0.0;
        for (int k = l; k < n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -sign_of(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        // e[l..] is free until its own column is reached: it holds the scaled vector.
        for (int k = l; k < n; ++k) e[k] = a[i][k] / h;
        for (int j = l; j < rows; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += a[j][k] * a[i][k];
          for (int k = l; k < n; ++k) a[j][k] += sum * e[k];
        }
        for (int k = l; k < n; ++k) a[i][k] *= scale;
      }
    }
    norm = std::max(norm, std::fabs(w[i]) + std::fabs(e[i]));
  }
  return norm;
}

// V as the product of the right reflections, built from the last one backwards.
void accumulate_right(double** a, double** v, const double* e, int n) {
  double g = 0.0;
  int l = n;
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Two divisions instead of one by a product, which could underflow.
        for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j < n; ++j) {
          double s = 0.0;
          for (int k = l; k < n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k < n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = e[i];
    l = i;
  }
}

// U, in place of a, as the product of the left reflections.
void accumulate_left(double** a, int rows, int n, const double* w) {
  for (int i = n - 1; i >= 0; --i) {
    const int l = i + 1;
    double g = w[i];
    for (int j = l; j < n; ++j) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double s = 0.0;
        for (int k = l; k < rows; ++k) s += a[k][i] * a[k][j];
        const double f = (s / a[i][i]) * g;
        for (int k = i; k < rows; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j < rows; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j < rows; ++j) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }
}

// Zeroes the superdiagonal from the bottom up. False when a singular value does not
// converge within max_sweeps QR sweeps.
bool diagonalize(double** u, double** v, double* w, double* e, int rows, int n, double norm) {
  auto negligible = [norm](double x) { return std::fabs(x) + norm == norm; };
  for (int k = n - 1; k >= 0; --k) {
    for (int sweeps = 0;; ++sweeps) {
      // The block l..k is split off where e[l] is negligible; when w[l - 1] is
      // negligible instead, e[l] is first rotated away against the rows below.
      int l = k;
      bool cancel = true;
      for (; l >= 0; --l) {
        if (negligible(e[l])) {
          cancel = false;
          break;
        }
        if (negligible(w[l - 1])) break;
      }
      if (cancel) {
        double c = 0.0;
        double s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * e[i];
          e[i] = c * e[i];
          if (negligible(f)) break;
          const double g = w[i];
          const double h = std::hypot(f, g);
          w[i] = h;
          c = g / h;
          s = -f / h;
          rotate_columns(u, rows, l - 1, i, c, s);
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (sweeps == max_sweeps) return false;

      // Shift from the eigenvalue of the trailing 2 x 2 of B^T B nearer its corner.
      double x = w[l];
      double y = w[k - 1];
      double g = e[k - 1];
      double h = e[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = std::hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;

      // Chase the bulge down the bidiagonal with alternating right and left rotations.
      double c = 1.0;
      double s = 1.0;
      for (int j = l; j < k; ++j) {
        const int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = std::hypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        rotate_columns(v, n, j, i, c, s);
        z = std::hypot(f, h);
        w[j] = z;
        if (z != 0.0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        rotate_columns(u, rows, j, i, c, s);
      }
      e[l] = 0.0;
      e[k] = f;
      w[k] = x;
    }
  }
  return true;
}

}  // namespace

int svd_decompose(double** A, int m, int n, int keep) {
  solver::forget_factors();
  if (m < 1 || n < 1) return 1;
  const int rows = std::max(m, n);
  if (!solver::grow_svd(n)) return -1;
  if (keep) {
    if (!solver::grow_copy(rows, n)) return -1;
    ws.a = ws.copy;
    for (int i = 0; i < m; ++i) std::copy(A[i], A[i] + n, ws.a[i]);
  } else {
    ws.a = A;
  }
  // A wide system is padded with zero rows to a square one; the caller's rows beyond m
  // are as uncleared as any fresh block, so they are cleared in place as well.
  for (int i = m; i < rows; ++i) std::fill(ws.a[i], ws.a[i] + n, 0.0);

  const double norm = bidiagonalize(ws.a, rows, n, ws.w, ws.work);
  accumulate_right(ws.a, ws.v, ws.work, n);
  accumulate_left(ws.a, rows, n, ws.w);
  if (!diagonalize(ws.a, ws.v, ws.w, ws.work, rows, n, norm)) return 1;

  ws.svd_rows = m;
  ws.svd_n = n;
  ws.wmax = *std::max_element(ws.w, ws.w + n);
  return 0;
}

double svd_solve(double threshold, const double* b, double* x) {
  if (ws.svd_n == 0) return 0.0;
  const int m = ws.svd_rows;
  const int n = ws.svd_n;
  const double t = threshold == 0.0 ? 1e-6 * ws.wmax : threshold;
  double smallest = ws.wmax;
  double* tmp = ws.work;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    if (ws.w[i] > t) {
      for (int j = 0; j < m; ++j) s += ws.a[j][i] * b[j];
      s /= ws.w[i];
      smallest = std::min(smallest, ws.w[i]);
    }
    tmp[i] = s;
  }
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += ws.v[j][i] * tmp[i];
    x[j] = s;
  }
  return smallest;
}
