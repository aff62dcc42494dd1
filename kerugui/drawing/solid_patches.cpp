// The pieces of the solid model: each surface of a piece is a polar grid (a centre vertex
// and rings of vertices on spokes at equal angles) over the arc of the drawing, the two
// patches of a joined pair are closed by a band between their rims, a cut-away arc gets the
// section faces on its two cut planes, and a central obstruction becomes a thin plate.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/solid_model.h"
#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

solid_mesh_buffers solid_mesh;

namespace {

constexpr int msg_too_many_vertices = -2212, msg_too_many_faces = -2213;
constexpr double degree = 0.017453292519943295;

int patch_rings[2] = {0, 0};
int patch_outer_ring[2] = {0, 0};
int patch_sectors = 4;
bool full_reported = false;

solid_mesh_buffers& m = solid_mesh;

bool shaded() { return drawing.view_kind == 6 && m.with_normals; }

int sector_count() { return patch_sectors * (drawing.arc_last_step - drawing.arc_first_step) / 9; }
bool partial_arc() { return sector_count() < 4 * patch_sectors; }
double spoke_angle(int j) { return 10.0 * drawing.arc_first_step + j * (90.0 / patch_sectors); }

bool full() { return m.vertices_in_use >= m.capacity || m.faces_in_use >= m.capacity; }

// Shows the capacity message once per build; true when the mesh is full.
bool report_full() {
  if (!full()) return false;
  if (!full_reported) sink::msg_box(m.vertices_in_use >= m.capacity ? msg_too_many_vertices : msg_too_many_faces);
  full_reported = true;
  return true;
}

int add_vertex(const point3& p, int surface, double x, double y, const point3* normal) {
  if (m.vertices_in_use >= m.capacity) return -1;
  const auto i = static_cast<std::size_t>(m.vertices_in_use++);
  m.vertices[i] = p;
  m.local[i] = {x, y};
  m.colours[i] = static_cast<std::uint8_t>(surface_array[surface].LDP);
  if (m.with_normals) m.normals[i] = normal ? *normal : point3{unset_normal, unset_normal, unset_normal};
  return static_cast<int>(i);
}

// A vertex on the surface at local (x, y), with its normal in the shaded view.
int surface_vertex(int s, double x, double y) {
  sag_normal sn{};
  surface_sag_normal(surface_array[s], x, y, sn);
  const point3 p = local_to_global(s, x, y, sn.sag);
  if (!shaded()) return add_vertex(p, s, x, y, nullptr);
  point3 n{};
  surface_direction_to_global(sn.normal[0], sn.normal[1], sn.normal[2], surface_array[s], n.data());
  return add_vertex(p, s, x, y, &n);
}

int copy_vertex(int i, const point3* normal) {
  const auto k = static_cast<std::size_t>(i);
  if (m.vertices_in_use >= m.capacity) return -1;
  const auto j = static_cast<std::size_t>(m.vertices_in_use++);
  m.vertices[j] = m.vertices[k];
  m.local[j] = m.local[k];
  m.colours[j] = m.colours[k];
  if (m.with_normals) m.normals[j] = normal ? *normal : point3{unset_normal, unset_normal, unset_normal};
  return static_cast<int>(j);
}

void add_face(int i1, int i2, int i3, int i4) {
  const int used = m.vertices_in_use;
  if (std::abs(i1) >= used || std::abs(i2) >= used || std::abs(i3) >= used || std::abs(i4) >= used) return;
  if (m.faces_in_use >= m.capacity) return;
  m.faces[static_cast<std::size_t>(m.faces_in_use++)] = {i1, i2, i3, i4};
}

// The face seen from the other side, each edge keeping its visibility.
void add_reversed(const mesh_face& f) {
  const auto sign = [](int visible_from, int index) { return visible_from < 0 ? -std::abs(index) : std::abs(index); };
  if (std::abs(f[2]) == std::abs(f[3]))
    add_face(sign(f[2], f[1]), sign(f[1], f[0]), sign(f[0], f[2]), sign(f[0], f[2]));
  else add_face(sign(f[0], f[3]), sign(f[3], f[2]), sign(f[2], f[1]), sign(f[1], f[0]));
}

struct patch_outline {
  double cx, cy, a, b;
};

patch_outline outline_of(const double points[5][3]) {
  return {points[0][0], points[0][1], points[2][0] - points[0][0], points[1][1] - points[0][1]};
}

// Vertices of an elliptical patch on surface s from rim_points: the centre, then spoke by
// spoke the rings and, when wanted, an outer vertex at the radii (X, Y).
void elliptical_patch(int s, int rings, bool outer, double X, double Y) {
  const patch_outline o = outline_of(rim_points);
  const int centre = surface_vertex(s, o.cx, o.cy);
  if (centre < 0 || m.vertices_in_use >= m.capacity) return;
  for (int j = 0; j <= sector_count(); ++j) {
    const double t = spoke_angle(j) * degree, st = std::sin(t), ct = std::cos(t);
    double x = o.cx, y = o.cy;
    for (int k = 1; k <= rings; ++k) {
      x = o.cx + o.a / rings * k * st;
      y = o.cy + o.b / rings * k * ct;
      if (surface_vertex(s, x, y) < 0) return;
    }
    if (outer) {
      const double ox = o.cx + X * st, oy = o.cy + Y * ct;
      if (add_vertex(local_to_global(s, ox, oy, surface_sag(s, x, y)), s, ox, oy, nullptr) < 0) return;
    }
  }
}

// The patch of one surface of the pair (which 0: A, 1: B), its outer ring set against the
// other surface's semi-axes.
void circular_patch(int s, int which) {
  const patch_outline own = outline_of(which == 0 ? current_outline.points : previous_outline.points);
  const patch_outline other = outline_of(which == 0 ? previous_outline.points : current_outline.points);
  const double M = std::max(own.a, own.b), M2 = std::max(other.a, other.b);
  bool outer = false;
  if (M > M2) outer = M2 > own.a || M2 > own.b;
  else if (M < M2) outer = true;
  patch_outer_ring[which] = outer ? 1 : 0;
  elliptical_patch(s, patch_rings[which], outer, std::max(own.a, other.a), std::max(own.b, other.b));
}

// A patch bounded by a rectangle: rings on the inscribed ellipse, just inside it, and an
// outer vertex where the spoke meets the rectangle, so that the corners are vertices.
void rect_patch_vertices(int s, int which) {
  const int rings = patch_rings[which];
  patch_outer_ring[which] = 1;
  const patch_outline o = outline_of(rim_points);
  if (surface_vertex(s, o.cx, o.cy) < 0 || m.vertices_in_use >= m.capacity) return;
  const double step = 90.0 / patch_sectors;
  for (int j = 0; j <= sector_count(); ++j) {
    const double deg = spoke_angle(j), t = deg * degree, st = std::sin(t), ct = std::cos(t);
    for (int k = 1; k <= rings; ++k)
      if (surface_vertex(s, o.cx + 0.995 * o.a / rings * k * st, o.cy + 0.995 * o.b / rings * k * ct) < 0) return;
    const double in_quarter = std::fmod(deg, 90.0);
    // The quarter boundaries are exact: near them the sine or cosine is only nearly zero.
    const double sx = std::fabs(std::remainder(deg, 180.0)) < 0.1 * step ? 0.0 : (st > 0 ? 1.0 : -1.0);
    const double sy = std::fabs(std::remainder(deg - 90, 180.0)) < 0.1 * step ? 0.0 : (ct > 0 ? 1.0 : -1.0);
    double x = 0, y = 0;
    if (std::fabs(in_quarter - 45) < 1e-9) {
      x = sx * o.a;
      y = sy * o.b;
    } else if (std::fabs(std::remainder(deg, 180.0)) < 45) {
      x = sx == 0 ? 0 : o.a * st / std::fabs(ct);
      y = sy * o.b;
    } else {
      x = sx * o.a;
      y = sy == 0 ? 0 : o.b * ct / std::fabs(st);
    }
    if (surface_vertex(s, o.cx + x, o.cy + y) < 0) return;
  }
}

// P[j, k] of a patch starting at p with V vertices per spoke; k 0 is the centre.
struct patch_index {
  int p, V;
  int at(int j, int k) const { return k == 0 ? p : p + j * V + std::min(k, V); }
};

void add_patch_faces(const patch_index& P, bool facing_front) {
  for (int j = 0; j < sector_count(); ++j) {
    if (facing_front) add_face(P.at(j, 1), P.at(j + 1, 1), P.p, P.p);
    else add_face(P.at(j + 1, 1), P.at(j, 1), P.p, P.p);
    for (int k = 1; k < P.V; ++k) {
      if (facing_front) add_face(P.at(j, k + 1), P.at(j + 1, k + 1), P.at(j + 1, k), P.at(j, k));
      else add_face(P.at(j, k), P.at(j + 1, k), P.at(j + 1, k + 1), P.at(j, k + 1));
    }
  }
}

// The band's radial normal at a copied rim vertex of surface s with outline o.
point3 radial_normal(int s, const patch_outline& o, int vertex) {
  const auto& xy = m.local[static_cast<std::size_t>(vertex)];
  double n[3] = {(xy[0] - o.cx) / std::max(o.a * o.a, 1e-40), (xy[1] - o.cy) / std::max(o.b * o.b, 1e-40), 0};
  const double l2 = n[0] * n[0] + n[1] * n[1];
  if (l2 >= 1e-40) {
    n[0] /= std::sqrt(l2);
    n[1] /= std::sqrt(l2);
  }
  point3 g{};
  surface_direction_to_global(n[0], n[1], n[2], surface_array[s], g.data());
  return g;
}

bool room_for_copies() { return m.vertices_in_use < m.capacity - 4; }

void add_band(int a, int b, const patch_index& A, const patch_index& B) {
  const bool rectangular = (current_outline.clear_aperture && current_outline.clear_aperture->sa_kind == 2) ||
                           (previous_outline.clear_aperture && previous_outline.clear_aperture->sa_kind == 2);
  const patch_outline oa = outline_of(current_outline.points), ob = outline_of(previous_outline.points);
  for (int j = 0; j < sector_count(); ++j) {
    const int corners[4] = {B.at(j, B.V), B.at(j + 1, B.V), A.at(j + 1, A.V), A.at(j, A.V)};
    if (!shaded() || !room_for_copies()) {
      add_face(corners[0], corners[1], corners[2], corners[3]);
      continue;
    }
    int copies[4];
    for (int c = 0; c < 4; ++c) {
      const bool on_b = c < 2;
      const point3 n = radial_normal(on_b ? b : a, on_b ? ob : oa, corners[c]);
      copies[c] = copy_vertex(corners[c], rectangular ? nullptr : &n);
    }
    add_face(copies[0], copies[1], copies[2], copies[3]);
  }
}

// A cut face, made of vertices of its own in the shaded view (the signs stay).
void add_cut_face(mesh_face f) {
  if (shaded() && room_for_copies()) {
    for (int& i : f) {
      const int c = copy_vertex(std::abs(i), nullptr);
      i = i < 0 ? -c : c;
    }
  }
  add_face(f[0], f[1], f[2], f[3]);
}

void add_cut_faces(const patch_index& A, const patch_index& B) {
  const int N = std::max(A.V, B.V), S = sector_count();
  std::vector<mesh_face> cut;
  for (int i = 0; i < N; ++i) {
    if (i + 1 > A.V) cut.push_back({-A.at(0, A.V), -B.at(0, i), B.at(0, i + 1), B.at(0, i + 1)});
    else if (i + 1 > B.V) cut.push_back({-A.at(0, i + 1), A.at(0, i), -B.at(0, B.V), -B.at(0, B.V)});
    else cut.push_back({-A.at(0, i + 1), A.at(0, i), -B.at(0, i), B.at(0, i + 1)});
  }
  cut.back()[0] = std::abs(cut.back()[0]);
  cut.push_back({A.at(S, 1), -B.at(S, 1), B.p, A.p});
  for (int i = 1; i < N; ++i) {
    if (i + 1 > B.V) cut.push_back({A.at(S, i + 1), -B.at(S, B.V), -A.at(S, i), -A.at(S, i)});
    else if (i + 1 > A.V) cut.push_back({-A.at(S, A.V), -B.at(S, i + 1), B.at(S, i), B.at(S, i)});
    else cut.push_back({A.at(S, i + 1), -B.at(S, i + 1), B.at(S, i), -A.at(S, i)});
  }
  cut.back()[1] = std::abs(cut.back()[1]);
  for (const mesh_face& f : cut) add_cut_face(f);
}

void after_faces(int first_face, int s1, int s2) {
  report_full();
  if (cad_output_mode == cad_dxf) dxf_write_faces(first_face, m.faces_in_use, s1, s2);
}

void build_pair_faces(int a, int b, int pa, int pb) {
  const int first_face = m.faces_in_use;
  const patch_index A{pa, patch_rings[0] + patch_outer_ring[0]};
  add_patch_faces(A, true);
  if (a == b) {
    for (int f = first_face, end = m.faces_in_use; f < end; ++f) {
      const mesh_face face = m.faces[static_cast<std::size_t>(f)];
      if (face[2] == face[3]) add_face(face[1], face[0], face[2], face[2]);
      else add_face(face[3], face[2], face[1], face[0]);
    }
    after_faces(first_face, a, b);
    return;
  }
  const patch_index B{pb, patch_rings[1] + patch_outer_ring[1]};
  add_patch_faces(B, false);
  add_band(a, b, A, B);
  if (partial_arc()) add_cut_faces(A, B);
  after_faces(first_face, a, b);
}

// One plate of an obstruction: the patch's faces with only its boundary shown.
std::vector<mesh_face> plate_faces(const patch_index& P) {
  const int S = sector_count();
  const bool partial = partial_arc();
  std::vector<mesh_face> faces;
  for (int j = 0; j < S; ++j) {
    const bool first = partial && j == 0, last = partial && j == S - 1;
    const int s1 = P.at(j, 1), s2 = P.at(j + 1, 1);
    faces.push_back({first ? s1 : -s1, P.V == 1 ? s2 : -s2, last ? P.p : -P.p, last ? P.p : -P.p});
    for (int k = 1; k < P.V; ++k)
      faces.push_back({first ? P.at(j, k + 1) : -P.at(j, k + 1),
                       k + 1 == P.V ? P.at(j + 1, k + 1) : -P.at(j + 1, k + 1), last ? P.at(j + 1, k) : -P.at(j + 1, k),
                       -P.at(j, k)});
  }
  return faces;
}

void build_obstruction_plate(int n, int which, int first, int end) {
  const int first_face = m.faces_in_use;
  const int V = patch_rings[which] + patch_outer_ring[which];
  for (int i = first; i < end; ++i) m.vertices[static_cast<std::size_t>(i)][2] -= 0.005;
  const std::vector<mesh_face> lower = plate_faces({first, V});
  for (const mesh_face& f : lower) add_face(f[0], f[1], f[2], f[3]);
  const int upper_first = m.vertices_in_use;
  for (int i = first; i < end; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const point3* normal = m.with_normals ? &m.normals[k] : nullptr;
    const int c = copy_vertex(i, normal);
    if (c < 0) break;
    m.vertices[static_cast<std::size_t>(c)][2] += 0.01;
  }
  for (const mesh_face& f : plate_faces({upper_first, V})) add_reversed(f);
  report_full();
  cad_layer = (cad_layer + 1) % 7;
  if (cad_output_mode == cad_dxf) dxf_write_faces(first_face, m.faces_in_use, n, n);
}

void copy_rim(const double points[5][3]) {
  for (int k = 0; k < 5; ++k) std::memcpy(rim_points[k], points[k], sizeof rim_points[k]);
}

bool rectangular(const special_aperture* a) { return a && a->sa_kind == 2; }

int ring_count(const double points[5][3], double curvature) {
  const patch_outline o = outline_of(points);
  return std::min(static_cast<int>(std::floor(2.1 * std::fabs(std::hypot(o.a, o.b) * curvature))) + 3, 7);
}

bool obstruction(const surface_outline& o, int s, int which) {
  if (!o.obstruction) return false;
  copy_rim(o.obstruction_points);
  const int first = m.vertices_in_use;
  if (rectangular(o.obstruction)) {
    rect_patch_vertices(s, which);
  } else {
    patch_outer_ring[which] = 0;
    elliptical_patch(s, patch_rings[which], false, 0, 0);
  }
  build_obstruction_plate(s, which, first, m.vertices_in_use);
  return report_full();
}

}  // namespace

void reset_mesh_full_report() { full_reported = false; }

void build_solid_pair(int a, int b, bool joined) {
  build_outline(b);
  previous_outline = current_outline;
  previous_outline.joins_next = joined;
  build_outline(a);
  current_outline.edge_to_previous = joined && drawing.element_edges;

  const drawing_conditions_view dc = current_drawing_conditions();
  if (dc.dlri < 1) {
    patch_rings[0] = ring_count(current_outline.points, surface_array[a].CV);
    patch_rings[1] = ring_count(previous_outline.points, surface_array[b].CV);
  } else {
    patch_rings[0] = patch_rings[1] = std::abs(dc.dlri);
  }
  const int most = std::max(patch_rings[0], patch_rings[1]);
  int sectors = most > 4 ? most - 1 : 4;
  if (dc.dlsp >= 1) sectors = std::abs(dc.dlsp);
  patch_sectors = sectors + sectors % 2;
  patch_outer_ring[0] = patch_outer_ring[1] = 0;

  const int pa = m.vertices_in_use;
  copy_rim(current_outline.points);
  if (rectangular(current_outline.clear_aperture)) rect_patch_vertices(a, 0);
  else circular_patch(a, 0);
  if (report_full()) return;
  const int pb = m.vertices_in_use;
  if (b != a) {
    copy_rim(previous_outline.points);
    if (rectangular(previous_outline.clear_aperture)) rect_patch_vertices(b, 1);
    else circular_patch(b, 1);
    if (report_full()) return;
  }
  build_pair_faces(a, b, pa, pb);
  if (full()) return;
  if (obstruction(current_outline, a, 0)) return;
  if (b != a) obstruction(previous_outline, b, 1);
}
