// The moment an export is written, as the CAD files stamp it. Tests set a clock of their own
// so that two exports of one lens give the same bytes.
#pragma once

struct export_time {
  int year = 1990, month = 1, day = 1;  // month 1-12
  int hour = 0, minute = 0, second = 0;
  long utc_offset_seconds = 0;  // local time minus UTC
};

using export_clock_function = export_time (*)();

export_time export_clock_now();
// Null puts the system clock (local time and zone) back.
void set_export_clock(export_clock_function clock);
