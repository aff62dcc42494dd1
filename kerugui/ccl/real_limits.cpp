#include "ccl/real_limits.h"

#include "base/base.h"

namespace {

constexpr int msg_real_outside = -3801;

}  // namespace

int refuse_real_outside(double value, double low, double high) {
  if (value >= low && value <= high) return 0;
  sink::msg_format(msg_real_outside, {low, high, shown_number(value)});
  return status_prepared;
}
