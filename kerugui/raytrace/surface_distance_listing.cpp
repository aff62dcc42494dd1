// The distance between a point of one surface and a point of another, listed for the user.
#include <cmath>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/ray_commands.h"
#include "raytrace/surface_geometry.h"

namespace {

constexpr int msg_from = -2721, msg_to = -2722, msg_points = -2723, msg_difference = -2724;

// Real fields (a blank and eleven characters).
const column_layout point_rows{
    "surface points", {{0, msg_points}}, " *(--|-?\\d)", equal_columns(12, {"Y A", "Y B", "X A", "X B", "Z A", "Z B"})};
const column_layout difference_rows{
    "surface point distance", {{0, msg_difference}}, " *(--|-?\\d)", equal_columns(12, {"DX", "DY", "DZ", "DISTANCE"})};

// The point of a surface at (x, y) on it, in that surface's frame.
void surface_point(int surface, double y, double x, double p[3]) {
  sag_normal sn{};
  surface_sag_normal(surface_array[surface], x, y, sn);
  p[0] = x;
  p[1] = y;
  p[2] = sn.sag;
}

}  // namespace

int surface_distance_listing(const surface_pair_points& r) {
  update_global_coordinates(0);
  double a[3], b[3];
  surface_point(r.surface_a, r.y_a, r.x_a, a);
  surface_point(r.surface_b, r.y_b, r.x_b, b);
  const double z_a = a[2], z_b = b[2];
  // Two surfaces are compared in the frame the user chose for global coordinates; points
  // of one surface stay in its own frame.
  if (r.surface_a != r.surface_b) {
    surface_to_surface_frame(a, r.surface_a, global_coord_surface, true);
    surface_to_surface_frame(b, r.surface_b, global_coord_surface, true);
  }
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  sink::msg_print(msg_from);
  sink::print_int3(r.surface_a);
  sink::msg_print(msg_to);
  sink::print_int3(r.surface_b);
  sink::print_newline();
  print_column_headings(point_rows);
  sink::print_newline();
  for (double v : {r.y_a, r.y_b, r.x_a, r.x_b, z_a}) print_real_field(v);
  print_real_line(z_b);
  print_column_headings(difference_rows);
  sink::print_newline();
  for (double v : d) print_real_field(v);
  print_real_line(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  return 0;
}
