#include "analysis/output_arguments.h"

#include <algorithm>
#include <cstdint>

#include "ccl/ccl.h"

void set_output_double(int i, double x) {
  ccl_value* v = builtin_argument_mut(i);
  if (!is_scalar(v)) return;
  if (v->type == ccl_type_int) v->value.i = static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
  else v->value.d = x;
}
