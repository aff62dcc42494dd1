// The command language's cubic spline: set up through tabulated points, then evaluated
// with its slope. The spline itself is the numerical kit's one current spline.

#include <cstddef>

#include "base/base.h"
#include "ccl/array_view.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"
#include "numerics/numerics.h"

namespace {

constexpr int slot_spline = 47;

void set_output(int i, double x) {
  if (ccl_value* v = builtin_argument_mut(i); is_scalar(v) && v->type == ccl_type_double) v->value.d = x;
}

int spline_builtin() {
  if (ccl_command == 192) {
    const double_array x = double_array_argument(0);
    const double_array y = double_array_argument(1);
    const int n = argument_int(2);
    const auto holds = [n](const double_array& t) {
      return t.data && static_cast<long>(t.rows) * (t.columns > 0 ? t.columns : 1) >= n;
    };
    if (!holds(x) || !holds(y)) return status_shape;
    return spline_setup(x.data, y.data, n);
  }
  if (ccl_command == 193) {
    double value = 0.0;
    double slope = 0.0;
    const int status = spline_eval_deriv(argument_double(0), &value, &slope);
    if (status != 0) return status;
    set_output(1, value);
    set_output(2, slope);
  }
  return 0;
}

}  // namespace

void register_spline_builtins() { ccl_builtin_table[slot_spline] = &spline_builtin; }
