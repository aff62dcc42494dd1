// A = L L^T for symmetric positive-definite A: the strict lower triangle of L goes into the
// working matrix, its diagonal into the scale vector; the upper triangle is only read.
#include "solver_workspace.h"

#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>

using solver::ws;

int cholesky_decompose(double** A, int n, int keep) {
  solver::forget_factors();
  if (n < 1) return 1;
  if (!solver::grow_vectors(n)) return -1;
  if (keep) {
    if (!solver::grow_copy(n, n)) return -1;
    ws.a = ws.copy;
    for (int i = 0; i < n; ++i) std::copy(A[i], A[i] + n, ws.a[i]);
  } else {
    ws.a = A;
  }
  double** a = ws.a;
  double* diagonal = ws.scale;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[j][k];
      if (i == j) {
        if (sum <= 0.0) return 1;
        diagonal[i] = std::sqrt(sum);
      } else {
        a[j][i] = sum / diagonal[i];
      }
    }
  ws.factor = solver::Factor::cholesky;
  ws.factor_n = n;
  return 0;
}

void cholesky_solve(const double* b, double* x) {
  if (ws.factor != solver::Factor::cholesky) return;
  const int n = ws.factor_n;
  double** a = ws.a;
  const double* diagonal = ws.scale;
  for (int i = 0; i < n; ++i) {
    double sum = b[i];
    for (int k = i - 1; k >= 0; --k) sum -= a[i][k] * x[k];
    x[i] = sum / diagonal[i];
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = x[i];
    for (int k = i + 1; k < n; ++k) sum -= a[k][i] * x[k];
    x[i] = sum / diagonal[i];
  }
}
