#include "drawing/export_clock.h"

#include <ctime>

namespace {

export_time system_clock_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  export_time t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.utc_offset_seconds = local.tm_gmtoff;
  return t;
}

export_clock_function current_clock = &system_clock_now;

}  // namespace

export_time export_clock_now() { return current_clock(); }

void set_export_clock(export_clock_function clock) { current_clock = clock ? clock : &system_clock_now; }
