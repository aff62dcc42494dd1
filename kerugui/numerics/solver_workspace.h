// The static workspace that the LU, Cholesky and singular value decompositions share.
#pragma once

#include <cstdint>

namespace solver {

enum class Factor { none, lu, cholesky };

struct Workspace {
  // Per-row scale factors (the Cholesky diagonal) and the LU pivot rows.
  double* scale = nullptr;
  std::int32_t* pivot = nullptr;
  int vector_capacity = 0;

  // The working copy; `a` is it or the caller's matrix factored in place.
  double** copy = nullptr;
  int copy_rows = 0;
  int copy_cols = 0;
  double** a = nullptr;

  // Singular value decomposition: w, the bidiagonal's superdiagonal, V.
  double* w = nullptr;
  double* work = nullptr;
  double** v = nullptr;
  int svd_capacity = 0;
  int svd_rows = 0;
  double wmax = 0.0;

  Factor factor = Factor::none;
  int factor_n = 0;  // order of the current LU or Cholesky factorization
  int svd_n = 0;     // columns of the current singular value decomposition
};

extern Workspace ws;

// Marks every decomposition absent; a new one of any kind invalidates the others.
void forget_factors();
// Capacities only grow. Each returns false when memory cannot be had.
bool grow_vectors(int n);
bool grow_copy(int rows, int cols);
bool grow_svd(int n);

}  // namespace solver
