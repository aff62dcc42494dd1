#include "ccl/real_limits.h"

#include "base/base.h"

namespace {

constexpr int msg_real_outside = -3801;
constexpr int msg_count_beyond = -3808;

}  // namespace

int refuse_real_outside(double value, double low, double high) {
  if (value >= low && value <= high) return 0;
  sink::msg_format(msg_real_outside, {low, high, shown_number(value)});
  return status_prepared;
}

int refuse_sample_count(int count, const char* what) {
  if (count <= largest_sample_count) return 0;
  sink::msg_format(msg_count_beyond, {count, what, largest_sample_count});
  return status_prepared;
}
