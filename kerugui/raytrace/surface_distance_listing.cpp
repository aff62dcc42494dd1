// The distance between a point of one surface and a point of another, listed for the user.
#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/ray_commands.h"

namespace {

constexpr int msg_from = -2721, msg_to = -2722, msg_points = -2723, msg_difference = -2724;

// Real fields (a blank and eleven characters).
const column_layout point_rows{
    "surface points", {{0, msg_points}}, " *(--|-?\\d)", equal_columns(12, {"Y A", "Y B", "X A", "X B", "Z A", "Z B"})};
const column_layout difference_rows{
    "surface point distance", {{0, msg_difference}}, " *(--|-?\\d)", equal_columns(12, {"DX", "DY", "DZ", "DISTANCE"})};

}  // namespace

int surface_distance_listing(const surface_pair_points& r) {
  const surface_point_pair p = surface_point_distance(r);
  sink::msg_print(msg_from);
  sink::print_int3(r.surface_a);
  sink::msg_print(msg_to);
  sink::print_int3(r.surface_b);
  sink::print_newline();
  print_column_headings(point_rows);
  sink::print_newline();
  for (double v : {r.y_a, r.y_b, r.x_a, r.x_b, p.sag_a}) print_real_field(v);
  print_real_line(p.sag_b);
  print_column_headings(difference_rows);
  sink::print_newline();
  for (double v : p.d) print_real_field(v);
  print_real_line(p.distance);
  return 0;
}
