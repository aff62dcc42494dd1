// The hidden-line solid view: the mesh's edges, and every line drawn over the mesh, cut
// where a face turned towards the viewer hides them. Depths are made large and positive so
// that the viewer, at the origin of view space, looks at the lens from far away; a segment
// is then hidden by a triangle when, seen from the origin, it lies inside the triangle and
// behind its plane.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "drawing/point_math.h"
#include "drawing/solid_model.h"
#include "graphics/graphics.h"

namespace {

constexpr double tiny = 1e-10;

struct view_triangle {
  int v[3];
  double a, b, c, d;
  double nearest, farthest;
};

std::vector<view_triangle> triangles;  // ordered by nearest depth
double depth_offset = 2e23;

const point3& corner(const view_triangle& t, int k) { return solid_mesh.vertices[static_cast<std::size_t>(t.v[k])]; }

// The first row's middle element is zero by construction of the view.
point3 rotate_to_view(const point3& p) {
  const double* m = lens_view_matrix;
  return {m[0] * p[0] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2], m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

point3 to_view(const point3& p) {
  point3 v = rotate_to_view(p);
  v[2] += depth_offset;
  return v;
}

// The plane of (i, j, k) when the triangle faces the viewer.
bool facing_plane(int i, int j, int k, view_triangle& t) {
  const auto& v = solid_mesh.vertices;
  const point3 &p = v[static_cast<std::size_t>(i)], &q = v[static_cast<std::size_t>(j)],
               &r = v[static_cast<std::size_t>(k)];
  const double det = dot(p, cross(q, r));
  const point3 n = cross(sub(q, p), sub(r, p));
  const double length = std::sqrt(dot(n, n));
  if (det < tiny || length < tiny) return false;
  const auto clean = [](double x) { return std::fabs(x) < tiny ? 0.0 : x; };
  t = {{i, j, k}, clean(n[0] / length), clean(n[1] / length), clean(n[2] / length), det / length, 0, 0};
  if (std::fabs(t.d) < tiny) t.d = tiny;
  t.nearest = std::min({p[2], q[2], r[2]});
  t.farthest = std::max({p[2], q[2], r[2]});
  return true;
}

struct segment {
  point3 p1, p2;
  std::size_t first;
};

// What one triangle does to a segment: nothing, hides it whole, or hides a middle part.
enum class cover { none, whole, part };

cover test_triangle(const view_triangle& t, const point3& p1, const point3& p2, double& t1, double& t2, bool& out1,
                    bool& out2) {
  const double e = tiny * t.d + tiny;
  const double s1 = t.a * p1[0] + t.b * p1[1] + t.c * p1[2];
  const double s2 = t.a * p2[0] + t.b * p2[1] + t.c * p2[2];
  if (s1 - t.d <= e && s2 - t.d <= e) return cover::none;
  const point3 n = cross(p1, p2);
  int side = 0;
  for (int k = 0; k < 3; ++k) {
    const double w = dot(n, corner(t, k));
    side += w < -tiny ? -1 : w > tiny ? 1 : 0;
  }
  if (std::abs(side) >= 2) return cover::none;
  t1 = 1;
  t2 = 0;
  out1 = out2 = false;
  for (int k = 0; k < 3; ++k) {
    const point3 &A = corner(t, k), &B = corner(t, (k + 1) % 3), &C = corner(t, (k + 2) % 3);
    const point3 m = cross(A, B);
    double c = dot(m, C), q1 = dot(m, p1), q2 = dot(m, p2);
    if (c < 0) {
      c = -c;
      q1 = -q1;
      q2 = -q2;
    }
    if (std::fabs(c) <= tiny) return cover::none;
    const bool o1 = q1 < -tiny, o2 = q2 < -tiny;
    if ((o1 && o2) || (o1 && std::fabs(q2) <= tiny) || (o2 && std::fabs(q1) <= tiny)) return cover::none;
    const double tc = std::fabs(q2 - q1) <= tiny ? 1e7 : -q1 / (q2 - q1);
    const double na = dot(n, A), nb = dot(n, B);
    const double u = std::fabs(nb - na) <= tiny ? 1e7 : -na / (nb - na);
    if (tc >= -tiny && tc <= 1.0000000001 && u >= -tiny && u <= 1.0000000001) {
      t1 = std::min(t1, tc);
      t2 = std::max(t2, tc);
    }
    out1 = out1 || o1;
    out2 = out2 || o2;
  }
  if (!out1 && !out2) return cover::whole;
  // Outside an edge without crossing one: the segment passes beside the triangle.
  if (t1 > t2) return cover::none;
  const auto at = [&](double s) {
    return point3{p1[0] + s * (p2[0] - p1[0]), p1[1] + s * (p2[1] - p1[1]), p1[2] + s * (p2[2] - p1[2])};
  };
  const point3 q1 = at(t1), q2 = at(t2);
  const auto in_front = [&](const point3& q) { return t.a * q[0] + t.b * q[1] + t.c * q[2] < t.d - e; };
  if (in_front(q1) || in_front(q2)) return cover::none;
  out1 = out1 || s1 < t.d - e;
  out2 = out2 || s2 < t.d - e;
  return cover::part;
}

void stroke(const point3& p1, const point3& p2) {
  cad_polyline_start(p1);
  cad_polyline_vertex(p2);
}

}  // namespace

void draw_visible_segment(const point3& p1, const point3& p2, std::size_t first_triangle) {
  // Pieces still to test, nearest the first end point on top: a long cut line through many
  // faces splits many times, and an explicit stack keeps that off the call stack.
  std::vector<segment> pending{{p1, p2, first_triangle}};
  while (!pending.empty()) {
    const segment s = pending.back();
    pending.pop_back();
    const double deepest = std::max(s.p1[2], s.p2[2]);
    bool settled = false;
    for (std::size_t i = s.first; i < triangles.size() && !settled; ++i) {
      const view_triangle& t = triangles[i];
      if (t.nearest > deepest) break;
      double t1 = 1, t2 = 0;
      bool out1 = false, out2 = false;
      const cover c = test_triangle(t, s.p1, s.p2, t1, t2, out1, out2);
      if (c == cover::none) continue;
      settled = true;
      if (c == cover::whole) break;
      const auto at = [&](double u) {
        return point3{s.p1[0] + u * (s.p2[0] - s.p1[0]), s.p1[1] + u * (s.p2[1] - s.p1[1]),
                      s.p1[2] + u * (s.p2[2] - s.p1[2])};
      };
      if (out2) pending.push_back({at(t2), s.p2, i + 1});
      if (out1) pending.push_back({s.p1, at(t1), i + 1});
    }
    if (!settled) stroke(s.p1, s.p2);
  }
}

int draw_hidden_line_view() {
  double* m = lens_view_matrix;
  for (int k = 6; k < 9; ++k) m[k] = -m[k];
  solid_mesh_buffers& mesh = solid_mesh;
  double nearest = 1e300, farthest = -1e300;
  for (int i = 0; i < mesh.vertices_in_use; ++i) {
    point3& v = mesh.vertices[static_cast<std::size_t>(i)];
    v = rotate_to_view(v);
    nearest = std::min(nearest, v[2]);
    farthest = std::max(farthest, v[2]);
  }
  depth_offset = mesh.vertices_in_use > 0 ? std::fabs((farthest - nearest) * 1000) : 2e23;
  for (int i = 0; i < mesh.vertices_in_use; ++i) mesh.vertices[static_cast<std::size_t>(i)][2] += depth_offset;

  triangles.clear();
  std::vector<std::pair<int, int>> edges;
  std::unordered_set<long long> seen;
  for (int f = 0; f < mesh.faces_in_use; ++f) {
    const mesh_face& face = mesh.faces[static_cast<std::size_t>(f)];
    const int i = std::abs(face[0]), j = std::abs(face[1]), k = std::abs(face[2]), l = std::abs(face[3]);
    const bool quad = l != k;
    view_triangle t{};
    bool kept = false;
    if (facing_plane(i, j, k, t) && static_cast<int>(triangles.size()) < mesh.capacity) {
      triangles.push_back(t);
      kept = true;
    }
    if (quad && facing_plane(k, l, i, t) && static_cast<int>(triangles.size()) < mesh.capacity) {
      triangles.push_back(t);
      kept = true;
    }
    if (!kept) continue;
    const int corners = quad ? 4 : 3;
    for (int c = 0; c < corners; ++c) {
      const int to = face[static_cast<std::size_t>((c + 1) % corners)];
      if (to < 0) continue;
      const int from = std::abs(face[static_cast<std::size_t>(c)]);
      const int lo = std::min(from, to), hi = std::max(from, to);
      if (lo == hi || !seen.insert(static_cast<long long>(lo) << 32 | hi).second) continue;
      edges.emplace_back(lo, hi);
    }
  }
  std::sort(triangles.begin(), triangles.end(),
            [](const view_triangle& x, const view_triangle& y) { return x.nearest < y.nearest; });

  const int pen = gfx_cur ? gfx_cur->colour : 1;
  int current = pen;
  for (const auto& [lo, hi] : edges) {
    const int byte = mesh.colours[static_cast<std::size_t>(lo)];
    const int wanted = byte == 0 ? pen : byte;
    if (wanted != current) {
      gfx_colour(wanted);
      current = wanted;
    }
    draw_visible_segment(mesh.vertices[static_cast<std::size_t>(lo)], mesh.vertices[static_cast<std::size_t>(hi)], 0);
  }
  if (current != pen) gfx_colour(pen);
  cad_polyline_end();
  return static_cast<int>(edges.size());
}

void solid_view_move(const point3& a) { cad_polyline_start(to_view(a)); }

void solid_view_line(const point3& a, const point3& b) {
  if (drawing.view_kind == 6) return shaded_view_line(a, b);
  draw_visible_segment(to_view(a), to_view(b), 0);
}

double hidden_line_depth_offset() { return depth_offset; }
