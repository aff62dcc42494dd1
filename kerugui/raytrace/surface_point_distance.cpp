// The distance between a point of one surface and a point of another: what the distance
// command lists, and what the thermal expansion measures at the element edges, where the
// spacers sit.
#include <cmath>

#include "lens/lens.h"
#include "raytrace/frame_math.h"
#include "raytrace/ray_commands.h"
#include "raytrace/surface_geometry.h"

namespace {

// The point of a surface at (x, y) on it, in that surface's frame; false when the point
// lies off the surface.
bool surface_point(int surface, double y, double x, double p[3]) {
  sag_normal sn{};
  surface_sag_normal(surface_array[surface], x, y, sn);
  p[0] = x;
  p[1] = y;
  p[2] = sn.sag;
  return sn.miss == 0;
}

}  // namespace

surface_point_pair surface_point_distance(const surface_pair_points& r) {
  update_global_coordinates(0);
  surface_point_pair out{};
  double a[3], b[3];
  // Both points are placed even when the first lies off its surface: the listing shows both.
  const bool on_a = surface_point(r.surface_a, r.y_a, r.x_a, a);
  const bool on_b = surface_point(r.surface_b, r.y_b, r.x_b, b);
  out.on_surfaces = on_a && on_b;
  out.sag_a = a[2];
  out.sag_b = b[2];
  // Two surfaces are compared in the frame the user chose for global coordinates; points
  // of one surface stay in its own frame.
  if (r.surface_a != r.surface_b) {
    surface_to_surface_frame(a, r.surface_a, global_coord_surface, true);
    surface_to_surface_frame(b, r.surface_b, global_coord_surface, true);
  }
  for (int k = 0; k < 3; ++k) out.d[k] = b[k] - a[k];
  out.distance = std::sqrt(out.d[0] * out.d[0] + out.d[1] * out.d[1] + out.d[2] * out.d[2]);
  out.axial = out.d[2];
  // In global coordinates the axis is the first surface's own (the second's after a bend).
  if (global_coord_surface == 1 && r.surface_a != r.surface_b) {
    const int axis = surface_array[r.surface_a].BEN ? r.surface_b : r.surface_a;
    double local[3];
    frame_math::mat_t_vec(frame_math::from_global(surface_array[axis]).q, out.d, local);
    out.axial = local[2];
  }
  return out;
}

bool surface_edge_distance_at_apertures(int s, double& distance) {
  if (s < 0 || s >= image_surface) return false;
  const surface_point_pair p =
      surface_point_distance({s, s + 1, surface_array[s].AP, surface_array[s + 1].AP, 0.0, 0.0});
  distance = p.axial;
  return p.on_surfaces && std::isfinite(distance);
}
