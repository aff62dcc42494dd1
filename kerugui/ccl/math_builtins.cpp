// Scalar functions and polynomial interpolation: the argument is checked against the
// function's domain here, the value comes from the C library or the numerical kit.

#include <cmath>
#include <cstdint>
#include <limits>
#include <math.h>

#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"
#include "ccl/pcode_eval.h"
#include "numerics/numerics.h"

namespace {

constexpr int status_no_root = -34;
constexpr int status_arc_domain = -35;
constexpr int status_no_logarithm = -86;
constexpr int status_interpolation = -59;

constexpr int slot_math = 36;
constexpr int slot_math2 = 37;
constexpr int slot_interpolate = 43;

int math_builtin() {
  const double x = argument_double(0);
  double y = 0.0;
  switch (ccl_command) {
    case 121: y = std::sin(x); break;
    case 122: y = std::cos(x); break;
    case 124:
    case 125:
      if (x < -1.0 || x > 1.0) return status_arc_domain;
      y = ccl_command == 124 ? std::asin(x) : std::acos(x);
      break;
    case 129:
      if (x < 0.0) return status_no_root;
      y = std::sqrt(x);
      break;
    case 130: y = std::exp(x); break;
    case 131:
    case 132:
      if (x <= 0.0) return status_no_logarithm;
      y = ccl_command == 131 ? std::log(x) : std::log10(x);
      break;
    case 134: {
      y = x;
      const int status = ccl_power(&y, argument_double(1));
      if (status != 0) return status;
      break;
    }
    case 135: y = ::j0(x); break;
    case 136: y = ::j1(x); break;
    default: break;
  }
  ccl_return_double(y);
  return 0;
}

// Half away from zero, through a 32-bit integer as the language's integers are; values
// beyond that range saturate instead of overflowing the conversion.
std::int32_t round_half_away(double x) {
  const double shifted = x < 0.0 ? x - 0.5 : x + 0.5;
  if (std::isnan(shifted)) return 0;
  if (shifted >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (shifted <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(shifted);
}

int math2_builtin() {
  const double x = argument_double(0);
  const double y = argument_double(1);
  double r = 0.0;
  switch (ccl_command) {
    case 123: r = std::tan(x); break;
    case 126: r = x == 0.0 && y == 0.0 ? 0.0 : std::atan2(x, y); break;
    case 127: r = x < y ? x : y; break;
    case 128: r = x > y ? x : y; break;
    case 133: r = std::fabs(x); break;
    case 137: r = std::ceil(x); break;
    case 138: r = std::floor(x); break;
    case 139: r = round_half_away(x); break;
    case 140: ccl_return_int(round_half_away(x)); return 0;
    case 141: r = round_significant(x, argument_int(1)); break;
    default: break;
  }
  ccl_return_double(r);
  return 0;
}

int interpolate_builtin() {
  const auto xs = array_argument<const double>(0, ccl_type_double);
  const auto ys = array_argument<const double>(1, ccl_type_double);
  const int n = argument_int(2);
  double y = 0.0;
  if (n < 0 || xs.size() < static_cast<std::size_t>(n) || ys.size() < static_cast<std::size_t>(n) ||
      poly_interp(xs.data(), ys.data(), n, argument_double(3), &y) != 0) {
    return status_interpolation;
  }
  ccl_return_double(y);
  return 0;
}

}  // namespace

void register_math_builtins() {
  ccl_builtin_table[slot_math] = &math_builtin;
  ccl_builtin_table[slot_math2] = &math2_builtin;
  ccl_builtin_table[slot_interpolate] = &interpolate_builtin;
}
