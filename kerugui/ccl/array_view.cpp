#include "ccl/array_view.h"

#include "ccl/builtin_arguments.h"

double_array double_array_argument(int i) {
  const ccl_value* v = builtin_argument(i);
  if (!v || v->type != ccl_type_double || v->dim1 <= 0 || !v->value.p) return {};
  return {static_cast<double*>(v->value.p), v->dim1, v->dim2 > 0 ? v->dim2 : 0};
}

row_pointers rows_over(double* data, int rows, int columns) {
  return row_pointers(matrix_rows_over(data, rows, columns));
}
