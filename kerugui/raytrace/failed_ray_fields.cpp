// The fields of a ray listing where the ray failed. A stand-in number would read as data (a
// column of 1.0000e+20 looks like a ray far off), so the field shows a word; the value table
// keeps the stand-in, which procedures reading the listing back take as the failure.
#include "base/base.h"
#include "raytrace/ray_commands.h"

void print_failed_ray_field() {
  sink::record_number_field(failed_ray_value);
  sink::print_formatted("      failed");
}

void print_failed_ray_fields(int count, bool end_line) {
  for (int i = 0; i < count; ++i) print_failed_ray_field();
  if (end_line) sink::print_newline();
}
