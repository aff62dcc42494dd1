// Crout's LU decomposition with partial pivoting on implicitly scaled rows: each row is
// weighed by the reciprocal of its largest element, so the pivot choice does not depend on
// how the equations happen to be scaled.
#include "solver_workspace.h"

#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>

using solver::ws;

namespace {

// Takes the matrix into the workspace: a copy, or the caller's own rows.
bool adopt_matrix(double** A, int rows, int cols, int keep) {
  if (!keep) {
    ws.a = A;
    return true;
  }
  if (!solver::grow_copy(rows, cols)) return false;
  ws.a = ws.copy;
  for (int i = 0; i < rows; ++i) std::copy(A[i], A[i] + cols, ws.a[i]);
  return true;
}

}  // namespace

int lu_decompose(double** A, int n, int keep) {
  solver::forget_factors();
  if (n < 1) return 1;
  if (!solver::grow_vectors(n) || !adopt_matrix(A, n, n, keep)) return -1;
  double** a = ws.a;
  double* scale = ws.scale;

  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big == 0.0) return 1;
    scale[i] = 1.0 / big;
  }

  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < k; ++i) {
      double sum = a[i][k];
      for (int l = 0; l < i; ++l) sum -= a[i][l] * a[l][k];
      a[i][k] = sum;
    }
    double best = 0.0;
    int pivot_row = k;
    for (int i = k; i < n; ++i) {
      double sum = a[i][k];
      for (int l = 0; l < k; ++l) sum -= a[i][l] * a[l][k];
      a[i][k] = sum;
      const double merit = scale[i] * std::fabs(sum);
      if (merit >= best) {
        best = merit;
        pivot_row = i;
      }
    }
    // Rows are exchanged by content: the caller's row pointers must keep pointing where
    // its allocator put them.
    if (pivot_row != k) {
      std::swap_ranges(a[pivot_row], a[pivot_row] + n, a[k]);
      scale[pivot_row] = scale[k];
    }
    ws.pivot[k] = pivot_row;
    if (a[k][k] == 0.0) return 1;
    for (int i = k + 1; i < n; ++i) a[i][k] /= a[k][k];
  }

  ws.factor = solver::Factor::lu;
  ws.factor_n = n;
  return 0;
}

void lu_solve(const double* b, double* x) {
  if (ws.factor != solver::Factor::lu) return;
  const int n = ws.factor_n;
  double** a = ws.a;
  if (x != b) std::copy(b, b + n, x);

  // Forward substitution in pivot order; leading zeros of the permuted b contribute
  // nothing, so the sums start at the first nonzero entry.
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const int p = ws.pivot[i];
    double sum = x[p];
    x[p] = x[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * x[j];
    } else if (sum != 0.0) {
      first = i;
    }
    x[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = x[i];
    for (int j = i + 1; j < n; ++j) sum -= a[i][j] * x[j];
    x[i] = sum / a[i][i];
  }
}

void lu_invert(double** Ainv) {
  if (ws.factor != solver::Factor::lu) return;
  const int n = ws.factor_n;
  // The scale factors are spent once the factors exist; their vector carries each column.
  double* column = ws.scale;
  for (int j = 0; j < n; ++j) {
    std::fill(column, column + n, 0.0);
    column[j] = 1.0;
    lu_solve(column, column);
    for (int i = 0; i < n; ++i) Ainv[i][j] = column[i];
  }
}
