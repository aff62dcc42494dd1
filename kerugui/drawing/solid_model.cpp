// The solid model of a drawn range: the walk that groups the drawn surfaces into elements
// (pairs of joined surfaces) and lone surfaces, by the rules of the section drawing, and the
// sizing of the mesh they fill.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "drawing/solid_model.h"
#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/beam_apertures.h"

namespace {

// Above this many vertex slots the mesh would need gigabytes: refused as out of memory.
constexpr long long largest_capacity = 8'000'000;

// The surface after s by its skip links; a link beyond the range is not followed.
int following_surface(int s) {
  int t = s + 1;
  while (t <= image_surface && surface_array[t].SKP != 0) {
    const int target = surface_array[t].SKP;
    if (target > drawing.last_surface || target <= t) break;
    t = target;
  }
  return t;
}

bool not_drawn(int s) {
  drawing_surface = s;
  return surface_not_drawn() != 0;
}

// The second surface of a pair that starts at s: surfaces passed over that are not drawn but
// join their next are only counted for the direction of travel.
int second_surface(int s) {
  int t = following_surface(s);
  drawing_surface = t;
  while (t < drawing.last_surface && surface_joins_next(t) && not_drawn(t)) {
    update_direction_parity();
    t = following_surface(t);
    drawing_surface = t;
  }
  return t;
}

bool mesh_full() {
  return solid_mesh.vertices_in_use >= solid_mesh.capacity || solid_mesh.faces_in_use >= solid_mesh.capacity;
}

// An element from its first surface s; ends with drawing_surface on its last surface.
void build_element(int s) {
  for (;;) {
    const int t = second_surface(s);
    if (direction_reversed == 0) build_solid_pair(s, t, true);
    else build_solid_pair(t, s, true);
    drawing_surface = t;
    update_direction_parity();
    if (mesh_full() || t >= drawing.last_surface || !surface_joins_next(t) || not_drawn(t)) {
      drawing_surface = t;
      return;
    }
    s = t;
  }
}

// Surfaces drawn as their aperture only are outlined over the solid.
void draw_aperture_outlines() {
  for (int s = drawing.first_surface; s <= drawing.last_surface; ++s) {
    const surface_record& r = surface_array[s];
    if (r.DRW != 2) continue;
    bool outlined = false;
    for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) {
      if (r.special_apertures[k].sa_option != 4) continue;
      draw_solid_aperture_outline(s, r.special_apertures[k]);
      outlined = true;
    }
    const double ap = beam_aperture(s);
    if (outlined || ap <= 0) continue;
    special_aperture circle{};
    circle.sa_x[0] = circle.sa_y[0] = -ap;
    circle.sa_x[1] = circle.sa_y[1] = ap;
    circle.sa_kind = 1;
    draw_solid_aperture_outline(s, circle);
  }
}

}  // namespace

void draw_solid_aperture_outline(int surface, const special_aperture& entry) {
  std::vector<std::array<double, 2>> points;
  const double* x = entry.sa_x;
  const double* y = entry.sa_y;
  if (entry.sa_kind <= 2) {
    const double hx = std::fabs(x[1] - x[0]) / 2, hy = std::fabs(y[1] - y[0]) / 2;
    if (hx < 1e-40 || hy < 1e-40) return;
    if (entry.sa_kind == 2) {
      points = {{hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}};
    } else {
      for (int k = 0; k < 40; ++k)
        points.push_back({hx * std::cos(9 * k * 0.017453292519943295), hy * std::sin(9 * k * 0.017453292519943295)});
    }
    const double a = entry.sa_rotation * 0.017453292519943295;
    const double cx = (x[0] + x[1]) / 2, cy = (y[0] + y[1]) / 2;
    for (auto& p : points) {
      const double px = entry.sa_rotation != 0 ? p[0] * std::cos(a) - p[1] * std::sin(a) : p[0];
      const double py = entry.sa_rotation != 0 ? p[0] * std::sin(a) + p[1] * std::cos(a) : p[1];
      p = {px + cx, py + cy};
    }
  } else if (entry.sa_kind <= 4) {
    for (int k = 0; k < entry.sa_kind; ++k) points.push_back({x[k], y[k]});
  } else {
    return;
  }
  for (std::size_t k = 0; k < points.size(); ++k) {
    const auto& p = points[k];
    const auto& q = points[(k + 1) % points.size()];
    solid_view_line(local_to_global(surface, p[0], p[1], 0), local_to_global(surface, q[0], q[1], 0));
  }
}

int size_solid_mesh(bool with_normals) {
  const drawing_conditions_view dc = current_drawing_conditions();
  const bool image_drawn = surface_array[image_surface].DRW == 3;
  const long long surfaces = image_surface + (image_drawn ? 1 : 0);
  // What the builders spend per surface: it appears in at most two pairs, each with its
  // patch, an obstruction's two plates, the shaded band and cut-face copies.
  const long long rings = dc.dlri >= 1 ? std::min<long long>(dc.dlri, largest_capacity) : 7;
  long long sectors = dc.dlsp >= 1 ? std::min<long long>(dc.dlsp, largest_capacity) : 6;
  sectors += sectors % 2;
  const long long S = 4 * sectors;
  const long long patch = 1 + (S + 1) * (rings + 1);
  const long long vertices = 3 * patch + 4 * S + 8 * (rings + 2);
  const long long faces = 4 * S * (rings + 1) + S + 2 * (rings + 2);
  // Counts beyond the capacity are clamped first: they are refused below, and unclamped
  // they overflow the product.
  const long long reserved_rings = std::min<long long>(std::max(dc.dlri, 0), largest_capacity);
  const long long reserved_sectors = std::min<long long>(std::max(dc.dlsp, 0), largest_capacity);
  const long long reserved = (reserved_rings * 16 + 16) * (reserved_sectors + 1) + 150;
  const long long per_surface = std::max(2 * std::max(vertices, faces), reserved);
  // Each polygon face makes four vertices and two faces of its own.
  const long long n = surfaces * per_surface + 4 * drawing_polygon_faces();
  solid_mesh_buffers& m = solid_mesh;
  m.vertices_in_use = m.faces_in_use = 0;
  m.with_normals = with_normals;
  if (n > largest_capacity) {
    m = solid_mesh_buffers{};
    return msg_drawing_no_memory;
  }
  try {
    const auto rows = static_cast<std::size_t>(n + 1);
    m.vertices.assign(rows, point3{});
    m.local.assign(rows, {0.0, 0.0});
    m.faces.assign(rows, mesh_face{});
    m.colours.assign(rows, 0);
    m.normals.assign(with_normals ? rows : 0, point3{unset_normal, unset_normal, unset_normal});
  } catch (const std::bad_alloc&) {
    m = solid_mesh_buffers{};
    return msg_drawing_no_memory;
  }
  m.capacity = static_cast<int>(n);
  return 0;
}

void build_solid_model() {
  solid_mesh.vertices_in_use = solid_mesh.faces_in_use = 0;
  cad_layer = 0;
  reset_mesh_full_report();
  build_drawing_polygons();
  direction_reversed = 0;
  drawing_surface = 0;
  previous_outline = surface_outline{};
  bool built = false;
  while (!mesh_full()) {
    if (surface_not_drawn()) {
      if (!next_drawing_surface()) break;
      update_direction_parity();
      if (built) cad_layer = (cad_layer + 1) % cad_layer_count;
      continue;
    }
    built = true;
    const int s = drawing_surface;
    if (s < drawing.last_surface && surface_joins_next(s)) build_element(s);
    else build_solid_pair(s, s, false);
    if (drawing_surface >= drawing.last_surface) cad_layer = (cad_layer + 1) % cad_layer_count;
    if (!next_drawing_surface()) break;
    update_direction_parity();
    cad_layer = (cad_layer + 1) % cad_layer_count;
  }
  if (cad_output_mode != cad_screen) return;
  if (drawing.view_kind == 6) {
    draw_shaded_solid_model();
    return;
  }
  draw_hidden_line_view();
  draw_aperture_outlines();
}
