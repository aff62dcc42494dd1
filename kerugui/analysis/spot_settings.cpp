#include "analysis/spot_settings.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/base.h"
#include "lens/lens.h"

namespace {

spot_settings_record settings_record;

constexpr int msg_not_positive = -3960, msg_divisions_most = -3970;

}  // namespace

void set_analysis_defaults() {
  settings_record = {17.03, 1.0, 1.0, 1000.0, 25.0, 1, 0, 0};
  spot_settings = &settings_record;
}

spot_settings_record& spot_settings_in_force() {
  if (spot_settings == nullptr) set_analysis_defaults();
  return *spot_settings;
}

bool spot_value_refused(const char* keyword, double v, bool boxed) {
  const std::string typed = sink::format_number(v, 2, 0);
  const auto say = [&](int message, message_args args) {
    if (boxed) sink::msg_box(message, args);
    else sink::msg_format(message, args);
    return true;
  };
  if (!(v > 0) || !std::isfinite(v)) return say(msg_not_positive, {keyword, typed});
  if (std::strcmp(keyword, "SDAD") == 0 && v > spot_divisions_most)
    return say(msg_divisions_most, {keyword, sink::format_number(spot_divisions_most, 2, 0), typed});
  return false;
}
