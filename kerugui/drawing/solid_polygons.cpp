// The users' drawing polygons in the solid model: every face of a surface's polygon becomes
// two faces of the mesh, one seen from each side, with four vertices of its own, in the
// surface's pen on layer 0.

#include <array>
#include <cstdlib>

#include "drawing/solid_model.h"
#include "lens/lens.h"

namespace {

solid_mesh_buffers& m = solid_mesh;

enum class face_result { added, dropped, mesh_full };

face_result add_polygon_face(const drawing_polygon_record& p, const polygon_face& face, int owner,
                             std::uint8_t colour) {
  const int first_vertex = m.vertices_in_use;
  std::array<int, 4> index{};
  for (int k = 0; k < 4; ++k) {
    const int w = face.vertex[k];
    const int s = polygon_vertex_surface(p, owner, std::abs(w));
    if (s < 0) {
      m.vertices_in_use = first_vertex;
      return face_result::dropped;
    }
    const polygon_vertex& v = p.vertices[std::abs(w) - 1];
    const auto row = static_cast<std::size_t>(m.vertices_in_use);
    m.vertices[row] = local_to_global(s, v.x, v.y, v.z);
    m.local[row] = {v.x, v.y};
    m.colours[row] = colour;
    if (m.with_normals) m.normals[row] = {unset_normal, unset_normal, unset_normal};
    index[static_cast<std::size_t>(k)] = w < 0 ? -m.vertices_in_use : m.vertices_in_use;
    if (++m.vertices_in_use >= m.capacity) return face_result::mesh_full;
  }
  for (const mesh_face& f :
       {mesh_face{index[0], index[1], index[2], index[3]}, mesh_face{index[3], index[2], index[1], index[0]}}) {
    m.faces[static_cast<std::size_t>(m.faces_in_use++)] = f;
    if (m.faces_in_use >= m.capacity) return face_result::mesh_full;
  }
  return face_result::added;
}

}  // namespace

int polygon_vertex_surface(const drawing_polygon_record& p, int owner, int number) {
  if (number < 1 || number > p.vertex_count) return -1;
  const polygon_vertex& v = p.vertices[number - 1];
  if (v.surface_offset < 0) return -1;
  const long long s = static_cast<long long>(owner) + v.surface_offset;
  return s <= image_surface ? static_cast<int>(s) : -1;
}

void build_drawing_polygons() {
  for (int n = drawing.first_surface; n <= drawing.last_surface; ++n) {
    const drawing_polygon_record* p = surface_array[n].drawing_polygon;
    if (!p) continue;
    cad_layer = 0;
    const int first_face = m.faces_in_use;
    const auto colour = static_cast<std::uint8_t>(surface_array[n].LDP);
    bool full = false;
    for (int f = 0; f < p->face_count && !full; ++f)
      if (p->faces[f].vertex[0] != 0) full = add_polygon_face(*p, p->faces[f], n, colour) == face_result::mesh_full;
    if (cad_output_mode == cad_dxf && m.faces_in_use > first_face) dxf_write_faces(first_face, m.faces_in_use, 0, 0);
    if (full) return;
  }
}

long long drawing_polygon_faces() {
  long long faces = 0;
  for (int n = 0; n <= image_surface; ++n)
    if (const drawing_polygon_record* p = surface_array[n].drawing_polygon) faces += p->face_count;
  return faces;
}
