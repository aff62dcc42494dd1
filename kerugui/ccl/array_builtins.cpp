// Whole double arrays: filling, scaling, the extreme element and copying.

#include <cstddef>

#include "base/base.h"
#include "ccl/array_view.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"

namespace {

constexpr int slot_arrays = 41;

// The first extreme element wins among equals, in storage (row) order.
std::size_t extreme_index(const double* a, std::size_t n, bool largest) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (largest ? a[k] > a[best] : a[k] < a[best]) best = k;
  }
  return best;
}

void set_output_double(int i, double x) {
  if (ccl_value* v = builtin_argument_mut(i); is_scalar(v) && v->type == ccl_type_double) v->value.d = x;
}

void set_output_int(int i, int n) {
  ccl_value* v = builtin_argument_mut(i);
  if (!is_scalar(v)) return;
  if (v->type == ccl_type_int) v->value.i = n;
  else if (v->type == ccl_type_double) v->value.d = n;
}

int array_builtin() {
  const double_array a = double_array_argument(0);
  const bool one_dimensional = ccl_command >= 172 && ccl_command <= 175;
  const bool two_dimensional = ccl_command >= 176 && ccl_command <= 179;
  if ((one_dimensional && !a.is_vector()) || (two_dimensional && !a.is_matrix())) return 0;
  const std::size_t n = static_cast<std::size_t>(a.rows) * static_cast<std::size_t>(a.is_matrix() ? a.columns : 1);
  switch (ccl_command) {
    case 172:
    case 176:
      for (std::size_t k = 0; k < n; ++k) a.data[k] = argument_double(1);
      break;
    case 173:
    case 177:
      for (std::size_t k = 0; k < n; ++k) a.data[k] *= argument_double(1);
      break;
    case 174:
    case 175: {
      const std::size_t at = extreme_index(a.data, n, ccl_command == 174);
      set_output_double(1, a.data[at]);
      set_output_int(2, static_cast<int>(at));
      break;
    }
    case 178:
    case 179: {
      const std::size_t at = extreme_index(a.data, n, ccl_command == 178);
      set_output_double(1, a.data[at]);
      set_output_int(2, static_cast<int>(at / static_cast<std::size_t>(a.columns)));
      set_output_int(3, static_cast<int>(at % static_cast<std::size_t>(a.columns)));
      ccl_nargs = 4;
      break;
    }
    case 180: {
      const double_array b = double_array_argument(1);
      if (!a.is_vector() || !b.is_vector() || b.rows < a.rows) return status_shape;
      for (std::size_t k = 0; k < n; ++k) b.data[k] = a.data[k];
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace

void register_array_builtins() { ccl_builtin_table[slot_arrays] = &array_builtin; }
