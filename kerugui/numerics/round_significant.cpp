// Rounding through the decimal conversion, so the result is the double nearest to the
// value's correctly rounded decimal form; to_chars/from_chars keep it independent of the
// process locale.
#include "numerics/numerics.h"

#include <algorithm>
#include <charconv>

double round_significant(double value, int digits) {
  const int decimals = std::clamp(digits, 1, 24) - 1;
  char text[32];
  const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, decimals);
  double result = value;
  std::from_chars(text, printed.ptr, result);
  return result;
}
