// The sag and normal of a surface at one point, and the index of the medium after a surface
// at one point, listed for the user.
#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/index_at_point.h"
#include "raytrace/ray_commands.h"
#include "raytrace/surface_geometry.h"

namespace {

// Real fields (a blank and eleven characters).
const column_layout sag_normal_rows{
    "sag and normal", {{0, -2726}}, " *(--|-?\\d)", equal_columns(12, {"Y", "X", "SAG", "NY", "NX", "NZ"})};
const column_layout index_rows{
    "index at points", {{0, -2730}}, " *(--|-?\\d)", equal_columns(12, {"Y", "X", "Z", "INDEX"})};

}  // namespace

void print_sag_normal_row(const surface_record& s, double y, double x) {
  sag_normal sn{};
  surface_sag_normal(s, x, y, sn);
  print_real_field(y);
  print_real_field(x);
  print_real_field(sn.sag);
  print_real_field(sn.normal[1]);
  print_real_field(sn.normal[0]);
  print_real_line(sn.normal[2]);
}

int sag_normal_listing(int surface, double y, double x) {
  constexpr int msg_title = -2725;
  sink::msg_print(msg_title, {surface});
  sink::print_newline();
  print_column_headings(sag_normal_rows);
  sink::print_newline();
  print_sag_normal_row(surface_array[surface], y, x);
  return 0;
}

int index_at_point_listing(int surface, int wavelength, double y, double x, double z) {
  constexpr int msg_title = -2729;
  double n = 0;
  gradient_index_at_point(surface, wavelength, x, y, z, n);
  sink::msg_print(msg_title, {surface, wavelength + 1});
  sink::print_newline();
  print_column_headings(index_rows);
  sink::print_newline();
  print_real_field(y);
  print_real_field(x);
  print_real_field(z);
  print_real_line(n);
  return 0;
}
