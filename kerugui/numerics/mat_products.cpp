#include "numerics/numerics.h"

#include <algorithm>

void mat_vec_mul(double** A, const double* x, double* y, int n, int m) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += A[i][j] * x[j];
    y[i] = sum;
  }
}

void mat_t_vec_mul(double** A, const double* x, double* y, int k, int n) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < k; ++j) sum += A[j][i] * x[j];
    y[i] = sum;
  }
}

void mat_copy(double** A, double** B, int n, int m) {
  for (int i = 0; i < n; ++i) std::copy(A[i], A[i] + m, B[i]);
}

void mat_mul(double** A, double** B, double** C, int n, int k, int m) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      double sum = 0.0;
      for (int l = 0; l < k; ++l) sum += A[i][l] * B[l][j];
      C[i][j] = sum;
    }
}

void mat_t_mat(double** A, double** C, int k, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (int l = 0; l < k; ++l) sum += A[l][i] * A[l][j];
      C[i][j] = C[j][i] = sum;
    }
}

void mat_mat_t(double** A, double** C, int n, int k) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (int l = 0; l < k; ++l) sum += A[i][l] * A[j][l];
      C[i][j] = C[j][i] = sum;
    }
}

double vec_dot(const double* a, const double* b, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}
