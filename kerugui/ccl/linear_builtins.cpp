// Linear equations, matrix-vector and matrix products over the caller's arrays. The
// products are computed into a scratch copy first, so an output that is also an input
// still gets the right values.

#include <algorithm>
#include <vector>

#include "base/base.h"
#include "ccl/array_view.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"
#include "numerics/numerics.h"

namespace {

constexpr int slot_solve = 40;
constexpr int slot_matrix = 42;

int solve_builtin() {
  const double_array a = double_array_argument(0);
  const double_array u = double_array_argument(1);
  const double_array v = double_array_argument(2);
  if (!a.is_matrix()) return status_shape;
  const int r = a.rows;
  const int c = a.columns;
  const bool transposed = ccl_command == 182;
  if (!u.is_vector_of(transposed ? r : c) || !v.is_vector_of(transposed ? c : r)) return status_shape;
  row_pointers rows = rows_over(a.data, r, c);
  if (!rows) return status_no_room;
  switch (ccl_command) {
    case 170: {
      // Square and regular: LU; otherwise the least-squares solution through the SVD.
      if (r == c && lu_decompose(rows.get(), r, 1) == 0) {
        lu_solve(v.data, u.data);
        break;
      }
      if (svd_decompose(rows.get(), r, c, 1) != 0) return status_no_room;
      svd_solve(0.0, v.data, u.data);
      break;
    }
    case 171: {
      std::vector<double> out(static_cast<std::size_t>(r));
      mat_vec_mul(rows.get(), u.data, out.data(), r, c);
      std::copy(out.begin(), out.end(), v.data);
      break;
    }
    case 182: {
      std::vector<double> out(static_cast<std::size_t>(c));
      mat_t_vec_mul(rows.get(), u.data, out.data(), r, c);
      std::copy(out.begin(), out.end(), v.data);
      break;
    }
    default: break;
  }
  return 0;
}

int matrix_builtin() {
  const double_array a = double_array_argument(0);
  const double_array b = double_array_argument(1);
  const double_array c_out = double_array_argument(2);
  if (!a.is_matrix()) return status_shape;
  const int r = a.rows;
  const int c = a.columns;
  int out_rows = 0;
  int out_columns = 0;
  double_array target = b;
  switch (ccl_command) {
    case 181: out_rows = r, out_columns = c; break;
    case 183: out_rows = c, out_columns = c; break;
    case 184: out_rows = r, out_columns = r; break;
    case 185:
      if (!b.is_matrix() || b.rows != c) return status_shape;
      out_rows = r, out_columns = b.columns;
      target = c_out;
      break;
    default: return 0;
  }
  if (!target.is_matrix_of(out_rows, out_columns)) return status_shape;
  std::vector<double> out(static_cast<std::size_t>(out_rows) * static_cast<std::size_t>(out_columns));
  row_pointers rows_a = rows_over(a.data, r, c);
  row_pointers rows_out = rows_over(out.data(), out_rows, out_columns);
  row_pointers rows_b = ccl_command == 185 ? rows_over(b.data, b.rows, b.columns) : nullptr;
  if (!rows_a || !rows_out || (ccl_command == 185 && !rows_b)) return status_no_room;
  switch (ccl_command) {
    case 181: mat_copy(rows_a.get(), rows_out.get(), r, c); break;
    case 183: mat_t_mat(rows_a.get(), rows_out.get(), r, c); break;
    case 184: mat_mat_t(rows_a.get(), rows_out.get(), r, c); break;
    case 185: mat_mul(rows_a.get(), rows_b.get(), rows_out.get(), r, c, b.columns); break;
    default: break;
  }
  std::copy(out.begin(), out.end(), target.data);
  return 0;
}

}  // namespace

void register_linear_builtins() {
  ccl_builtin_table[slot_solve] = &solve_builtin;
  ccl_builtin_table[slot_matrix] = &matrix_builtin;
}
