#include "lens/thickness_bound.h"

#include <cmath>

#include "base/base.h"
#include "lens/preference_bounds.h"

bool thickness_beyond_bound(double v) { return !(std::fabs(v) <= largest_thickness); }

namespace {

constexpr int msg_not_finite = -3821;

void refuse(bool boxed, int message, message_args args) {
  if (boxed) sink::msg_box(message, args);
  else sink::msg_format(message, args);
}

}  // namespace

bool value_not_finite_refused(const std::string& keyword, double v, bool boxed) {
  if (std::isfinite(v)) return false;
  refuse(boxed, msg_not_finite, {keyword, refused_value_text(v)});
  return true;
}

bool thickness_refused(double v, bool boxed) {
  if (std::isnan(v)) return value_not_finite_refused("TH", v, boxed);
  if (!thickness_beyond_bound(v)) return false;
  refuse(boxed, msg_thickness_beyond, {refused_value_text(v)});
  return true;
}
