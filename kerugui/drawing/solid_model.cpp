// The solid model of a drawn range: the walk that groups the drawn surfaces into elements
// (pairs of joined surfaces) and lone surfaces, by the rules of the section drawing, and the
// sizing of the mesh they fill.

#include <algorithm>
#include <cstdlib>
#include <new>

#include "drawing/solid_model.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"

namespace {

constexpr int msg_no_memory = -2210;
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

}  // namespace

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
  const long long reserved = (std::max(dc.dlri, 0) * 16LL + 16) * (std::max(dc.dlsp, 0) + 1LL) + 150;
  const long long per_surface = std::max(2 * std::max(vertices, faces), reserved);
  const long long n = surfaces * per_surface;
  solid_mesh_buffers& m = solid_mesh;
  m.vertices_in_use = m.faces_in_use = 0;
  m.with_normals = with_normals;
  if (n > largest_capacity) {
    m = solid_mesh_buffers{};
    return msg_no_memory;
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
    return msg_no_memory;
  }
  m.capacity = static_cast<int>(n);
  return 0;
}

void build_solid_model() {
  solid_mesh.vertices_in_use = solid_mesh.faces_in_use = 0;
  cad_layer = 0;
  reset_mesh_full_report();
  direction_reversed = 0;
  drawing_surface = 0;
  previous_outline = surface_outline{};
  bool built = false;
  while (!mesh_full()) {
    if (surface_not_drawn()) {
      if (!next_drawing_surface()) break;
      update_direction_parity();
      if (built) cad_layer = (cad_layer + 1) % 8;
      continue;
    }
    built = true;
    const int s = drawing_surface;
    if (s < drawing.last_surface && surface_joins_next(s)) build_element(s);
    else build_solid_pair(s, s, false);
    if (drawing_surface >= drawing.last_surface) cad_layer = (cad_layer + 1) % 8;
    if (!next_drawing_surface()) break;
    update_direction_parity();
    cad_layer = (cad_layer + 1) % 8;
  }
}
