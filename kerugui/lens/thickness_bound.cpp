#include "lens/thickness_bound.h"

#include <cmath>

#include "base/base.h"
#include "lens/preference_bounds.h"

bool thickness_beyond_bound(double v) { return !(std::fabs(v) <= largest_thickness); }

bool thickness_refused(double v) {
  if (!thickness_beyond_bound(v)) return false;
  sink::msg_format(msg_thickness_beyond, {refused_value_text(v)});
  return true;
}
