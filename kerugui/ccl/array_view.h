#pragma once
// Double arrays of a built-in's call seen as matrices and vectors over the caller's storage,
// with the row-pointer vectors the numerical kit takes.

#include <memory>

#include "numerics/memory.h"

struct ccl_value;

struct double_array {
  double* data = nullptr;
  int rows = 0;     // [N]: N; [R][C]: R
  int columns = 0;  // [N]: 0; [R][C]: C
  bool is_vector() const { return data && columns == 0; }
  bool is_matrix() const { return data && columns > 0; }
  bool is_vector_of(int n) const { return is_vector() && rows == n; }
  bool is_matrix_of(int r, int c) const { return is_matrix() && rows == r && columns == c; }
};

// Argument i when it is a double array; empty otherwise.
double_array double_array_argument(int i);

struct row_vector_release {
  void operator()(double** rows) const { mem_free(rows); }
};
using row_pointers = std::unique_ptr<double*[], row_vector_release>;
// Row pointers over a matrix's storage (null when they cannot be had).
row_pointers rows_over(double* data, int rows, int columns);
