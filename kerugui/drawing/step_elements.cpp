// The lens elements of the STEP file: which surfaces bound an element, the surface of each
// face, the outlines (circles, ellipses, polygons or sampled closed curves), the flat annulus
// where the apertures of the two faces differ, and the rim faces that close the solid.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <strings.h>

#include "drawing/bspline_fit.h"
#include "drawing/point_math.h"
#include "drawing/step_exporter.h"
#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_degenerate_element = -2203;
constexpr double degrees = 0.017453292519943295;

const surface_record& sf(int s) { return surface_array[s]; }

bool same_name(const char* a, const char* b, std::size_t n) { return strncasecmp(a, b, n) == 0; }
const char* medium_behind(int s) { return sf(s).glass_name; }
const char* medium_in_front(int s) { return sf(s - 1).glass_name; }
bool is_air(const char* name) { return same_name(name, "AIR       ", 10); }
bool is_mirror(int s) {
  return same_name(medium_behind(s), "REFLECT   ", 10) || same_name(medium_behind(s), "REFL_HATCH", 10);
}

// 0 glass element ends here, 1 a mirror in air, 2 a mirror on the back of glass; -1 none.
int surface_role(int i) {
  if (is_mirror(i)) return same_name(medium_in_front(i), "AIR", 3) || is_mirror(i - 1) ? 1 : 2;
  if (same_name(medium_in_front(i), medium_behind(i), 10)) return -1;
  if (!is_air(medium_behind(i))) return is_air(medium_in_front(i)) ? -1 : 0;
  return is_air(medium_in_front(i)) || is_mirror(i - 1) ? -1 : 0;
}

bool starts_element(int j) {
  return !is_mirror(j) && !same_name(medium_in_front(j), medium_behind(j), 10) && !is_air(medium_behind(j));
}

int entry_count(int s) { return std::min<int>(sf(s).special_aperture_count, 2); }
bool has_specials(int s) { return sf(s).special_aperture_count > 0 && sf(s).special_apertures; }
const special_aperture* entry_with(int s, int first_action, int second_action) {
  if (!has_specials(s)) return nullptr;
  for (int k = 0; k < entry_count(s); ++k) {
    const special_aperture& e = sf(s).special_apertures[k];
    if (e.sa_option == first_action || e.sa_option == second_action) return &e;
  }
  return nullptr;
}
const special_aperture* edge_entry(int s) { return entry_with(s, 3, 4); }
const special_aperture* hole_entry(int s) { return entry_with(s, 1, 2); }
int shape(const special_aperture& e) { return e.sa_kind == 0 ? 1 : e.sa_kind; }

double outer_radius(int s) {
  double r = beam_aperture(s);
  if (const special_aperture* e = edge_entry(s)) {
    r = 0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        r = shape(*e) == 1 ? std::max({r, std::fabs(e->sa_x[i]), std::fabs(e->sa_y[j])})
                           : std::max(r, std::hypot(e->sa_x[i], e->sa_y[j]));
  }
  return r > 1e-6 ? r : 1.0;
}

double sag(int s, double x, double y) { return surface_sag(s, x, y); }

point3 direction(int s, const point3& d) {
  point3 out{};
  surface_direction_to_global(d[0], d[1], d[2], sf(s), out.data());
  return out;
}

step_placement global_placement(int s, const step_placement& local) {
  return {local_to_global(s, local.origin[0], local.origin[1], local.origin[2]), direction(s, local.axis),
          direction(s, local.reference)};
}

bool symmetric_asphere_kind(int kind) {
  return kind == 0 || kind == 1 || kind == 3 || kind == 8 || kind == 10 || kind == 12 || kind == 14;
}
bool sampled_rim_needed(int b) {
  const int c = sf(b).surface_type;
  if (c == 0 || c == 1) return false;
  if (has_specials(b)) return true;
  if (c == 4) return false;
  if (!sf(b).asphere_record) return true;
  return !symmetric_asphere_kind(sf(b).asphere_record->asphere_kind);
}

double mirror_back_z(int s) {
  const double l = outer_radius(s);
  double width = 2 * beam_aperture(s);
  if (const special_aperture* e = edge_entry(s)) {
    const double* x = e->sa_x;
    const double* y = e->sa_y;
    switch (shape(*e)) {
      case 1:
      case 2: width = std::max(x[1] - x[0], y[1] - y[0]); break;
      case 3: width = std::max(-std::min({x[0], x[1], x[2]}), std::max(0.0, y[2])); break;
      case 4: width = std::max(-std::min({x[0], x[1], x[2], x[3]}), std::max({y[0], y[1], y[2], y[3]})); break;
      default: width = 0;
    }
  }
  int mirrors = 0;
  for (int k = 1; k < s; ++k) mirrors += is_mirror(k) ? 1 : 0;
  if (mirrors % 2 == 0) return (sf(s).CV > 0 ? sag(s, 0, l) : 0) + width / 6;
  return (sf(s).CV < 0 ? sag(s, 0, l) : 0) - width / 6;
}

double distance(const point3& a, const point3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// A curve on the surface over a curve of its x-y plane, as cubic pieces that take the
// curve's points and tangents at their ends (multiplicity 3 at each inner knot): off the
// curve by about a 384th of its fourth derivative times the piece's parameter step to the
// fourth, where control points taken on the curve itself cut its corners by its curvature
// times the spacing squared, which a CAD kernel sees as rims that miss their faces.
struct surface_curve {
  std::vector<point3> points;
  std::vector<int> multiplicities;
  std::vector<double> knots;
};

// The curve through the global points at(u), u from 0 to 1, in even pieces.
template <class Point>
surface_curve curve_through(int pieces, Point at) {
  // The tangents by central differences, whose error and rounding stay far below the file's
  // uncertainty.
  constexpr double d = 1e-6;
  const double step = 1.0 / pieces;
  surface_curve c;
  double length = 0;
  point3 p = at(0), t = scale(sub(at(d), at(-d)), 1 / (2 * d));
  c.points.push_back(p);
  for (int i = 1; i <= pieces; ++i) {
    const double u = i * step;
    const point3 q = at(u), w = scale(sub(at(u + d), at(u - d)), 1 / (2 * d));
    c.points.push_back(add(p, scale(t, step / 3)));
    c.points.push_back(sub(q, scale(w, step / 3)));
    c.points.push_back(q);
    length += distance(p, q);
    p = q, t = w;
  }
  // Knots evenly spaced (the tangents belong to an even parameter), a piece's chord apart.
  for (int i = 0; i <= pieces; ++i) {
    c.knots.push_back(length * i / pieces);
    c.multiplicities.push_back(i == 0 || i == pieces ? 4 : 3);
  }
  return c;
}

// A face's points over the x-y plane of the element's frame: lift(x, y) is the global point.
// A straight segment of that plane, carried onto the face.
template <class Lift>
surface_curve profile_points(Lift lift, double x0, double y0, double x1, double y1) {
  return curve_through(64, [&](double u) { return lift(x0 + u * (x1 - x0), y0 + u * (y1 - y0)); });
}

// A closed curve on the face around an ellipse of semi-axes a, b turned by t about its
// centre, from the end of the b semi-axis, clockwise seen from +z; its first point is its
// last.
template <class Lift>
surface_curve rim_curve_points(Lift lift, double cx, double cy, double t, double a, double b) {
  surface_curve c = curve_through(256, [&](double u) {
    const double f = std::numbers::pi / 2 - 2 * std::numbers::pi * u;
    return lift(cx + a * std::cos(f) * std::cos(t) - b * std::sin(f) * std::sin(t),
                cy + a * std::cos(f) * std::sin(t) + b * std::sin(f) * std::cos(t));
  });
  c.points.back() = c.points.front();
  return c;
}

// How far out a face follows its own sag: a spline table stays flat beyond its last point,
// with a kink there that no smooth patch follows, so the face ends there and a flat ring
// carries it out to the rim.
double face_extent(int s) {
  const double r = beam_aperture(s);
  const table_data_record* t = sf(s).table_data;
  if (sf(s).surface_type != 9 || !t || t->table_kind != 14 || t->point_count < 2) return r;
  return std::min(r, t->abscissae[t->point_count - 1]);
}

// Surface i's frame as seen from surface j's: a point or a direction carried over.
point3 in_frame_of(int j, int i, const point3& v, bool point) {
  point3 out = v;
  surface_to_surface_frame(out.data(), i, j, point);
  return out;
}

// Whether surface s1's frame is surface s0's moved along its axis, so that a point over
// (x, y) of one frame lies over the same (x, y) of the other.
bool coaxial(int s0, int s1) {
  const point3 o = in_frame_of(s1, s0, {0, 0, 0}, true), a = in_frame_of(s1, s0, {0, 0, 1}, false),
               xa = in_frame_of(s1, s0, {1, 0, 0}, false);
  constexpr double tight = 1e-13;
  return std::fabs(o[0]) < tight && std::fabs(o[1]) < tight && std::fabs(a[0]) < tight && std::fabs(a[1]) < tight &&
         a[2] > 0 && std::fabs(xa[1]) < tight && std::fabs(xa[2]) < tight;
}

// The global point where the line along surface s0's axis through (x, y) of its frame meets
// the face z = height(x', y') of surface s1's frame: the rim of a tilted or decentred back
// face is where the face meets the rim cylinder, which stands on the front face's frame.
template <class Height>
point3 point_along_axis(int s0, double x, double y, int s1, Height height) {
  const point3 o = in_frame_of(s1, s0, {x, y, 0}, true), a = in_frame_of(s1, s0, {0, 0, 1}, false);
  const auto miss = [&](double z) { return o[2] + z * a[2] - height(o[0] + z * a[0], o[1] + z * a[1]); };
  // Secant steps from the height over the point: the face's slope along the axis is near 1.
  double z0 = height(o[0], o[1]) - o[2], z1 = z0 - miss(z0) / a[2];
  double f0 = miss(z0);
  for (int k = 0; k < 60 && z1 != z0; ++k) {
    const double f1 = miss(z1);
    if (f1 == 0 || f1 == f0) break;
    const double z2 = z1 - f1 * (z1 - z0) / (f1 - f0);
    z0 = z1, f0 = f1, z1 = z2;
  }
  return local_to_global(s0, x, y, z1);
}

// Whether the surface's sag is the same all round the circle of radius r about its axis, so
// that the circle at that height lies on it.
bool round_at(int s, double r) {
  const double z = sag(s, 0, r);
  for (int k = 1; k < 24; ++k) {
    const double f = 2 * std::numbers::pi * k / 24;
    if (std::fabs(sag(s, r * std::sin(f), r * std::cos(f)) - z) > 1e-12 * std::max(1.0, r)) return false;
  }
  return true;
}

// The corners of a polygonal entry in the surface's x-y plane, clockwise seen from +z.
std::vector<std::array<double, 2>> polygon_corners(const special_aperture& e) {
  std::vector<std::array<double, 2>> c;
  if (shape(e) == 2) {
    const double cx = (e.sa_x[0] + e.sa_x[1]) / 2, cy = (e.sa_y[0] + e.sa_y[1]) / 2;
    const double a = (e.sa_x[1] - e.sa_x[0]) / 2, b = (e.sa_y[1] - e.sa_y[0]) / 2, t = e.sa_rotation * degrees;
    for (const auto& [u, v] : {std::array<double, 2>{a, b}, {a, -b}, {-a, -b}, {-a, b}})
      c.push_back({cx + u * std::cos(t) - v * std::sin(t), cy + u * std::sin(t) + v * std::cos(t)});
  } else {
    for (int k = 0; k < (shape(e) == 3 ? 3 : 4); ++k) c.push_back({e.sa_x[k], e.sa_y[k]});
  }
  const point3 u = unit({c[1][0] - c[0][0], c[1][1] - c[0][1], 0});
  const point3 w = unit({c[2][0] - c[1][0], c[2][1] - c[1][1], 0});
  if (cross(u, w)[2] >= 0) std::reverse(c.begin(), c.end());
  return c;
}

bool degenerate_entry(const special_aperture& e) {
  if (shape(e) == 1) return !(e.sa_x[1] - e.sa_x[0] > 0) || !(e.sa_y[1] - e.sa_y[0] > 0);
  if (shape(e) > 4) return false;
  const auto c = polygon_corners(e);
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = i + 1; j < c.size(); ++j)
      if (std::hypot(c[i][0] - c[j][0], c[i][1] - c[j][1]) < 1e-12) return true;
  return false;
}

// The heights a face's patch takes: the sag inside the outline and, beyond it, where only a
// smooth patch is needed, the sag carried on along the radius by its Taylor cubic at the rim
// (derivatives from one-sided differences). A sag that stops or turns at the rim (a table
// ending there, a conic's edge) would make the interpolating patch ripple back into the face
// by a fraction of the kink times the grid spacing, which took nearly a thousandth off the
// element's volume; the cubic leaves only a step in the fourth derivative, which the patch's
// own error already matches.
double patch_sag(int s, double rim, double x, double y) {
  const double rho = std::hypot(x, y);
  if (rho <= rim) return sag(s, x, y);
  const double ux = x / rho, uy = y / rho, e = 0.01 * rim;
  double z[5];
  for (int k = 0; k < 5; ++k) z[k] = sag(s, (rim - k * e) * ux, (rim - k * e) * uy);
  const double slope = (25 * z[0] - 48 * z[1] + 36 * z[2] - 16 * z[3] + 3 * z[4]) / (12 * e);
  const double bending = (35 * z[0] - 104 * z[1] + 114 * z[2] - 56 * z[3] + 11 * z[4]) / (12 * e * e);
  const double third = (5 * z[0] - 18 * z[1] + 24 * z[2] - 14 * z[3] + 3 * z[4]) / (2 * e * e * e);
  const double d = rho - rim;
  return z[0] + d * (slope + d * (bending / 2 + d * third / 6));
}

}  // namespace

// Writes one element into the exporter's records.
struct step_element_writer {
  step_exporter& x;
  step_element& e;
  int patch = 0;  // the B-spline patch of the face being written; 0 for an analytic surface

  int surface_of(int k) const { return e.faces[k].surface; }
  bool mirror_back(int k) const { return k == 1 && e.mirror_only; }
  // The surface whose frame holds face k's points (the mirror's for its back).
  int frame_of(int k) const { return mirror_back(k) ? surface_of(0) : surface_of(k); }
  int big() const { return surface_of(e.mirror_only ? 0 : e.big_face); }
  double face_z(int k, double x, double y) const {
    return mirror_back(k) ? mirror_back_z(surface_of(0)) : sag(frame_of(k), x, y);
  }
  // Face 1 of a two-surface element whose frame is not face 0's moved along the axis.
  bool skewed(int k) const { return k == 1 && !e.mirror_only && !coaxial(surface_of(0), surface_of(1)); }
  // The global point of face k over (x, y) of the element's frame, face 0's, along whose axis
  // the rims stand.
  point3 face_point(int k, double x, double y) const {
    if (!skewed(k)) return local_to_global(frame_of(k), x, y, face_z(k, x, y));
    const int s1 = surface_of(1);
    return point_along_axis(surface_of(0), x, y, s1, [s1](double u, double v) { return sag(s1, u, v); });
  }
  auto lift(int k) const {
    return [this, k](double x, double y) { return face_point(k, x, y); };
  }
  // The radius of the rim cylinder and of the outlines that meet it: the aperture of the big
  // face.
  double rim_radius() const { return beam_aperture(big()); }
  double outline_radius(int k) const { return e.flat_faces[k] ? face_extent(surface_of(k)) : rim_radius(); }

  // The surface record of face k and whether its normal points out of the solid.
  std::pair<int, bool> face_surface(int k) {
    patch = 0;
    const int s = frame_of(k);
    int kind = mirror_back(k) ? 0 : sf(s).surface_type;
    if (kind == 1 && std::fabs(sf(s).CV) < 1e-6) kind = 0;
    step_placement p;
    switch (kind) {
      case 0:
        if (mirror_back(k)) p.origin = {0, 0, mirror_back_z(s)};
        p.axis = {0, 0, k == 0 ? -1.0 : 1.0};
        return {x.put_plane(global_placement(s, p)), true};
      case 1: {
        const double r = 1 / sf(s).CV;
        p.origin = {0, 0, r};
        return {x.put_spherical_surface(global_placement(s, p), std::fabs(r)),
                !((k == 0 && r < 0) || (k == 1 && r > 0))};
      }
      case 3: {
        // A cylinder curved in x-z has its axis along y.
        const bool along_y = sf(s).CV == 0 && sf(s).CVX != 0;
        const double r = 1 / (along_y ? sf(s).CVX : sf(s).CV);
        p = {{0, 0, r}, along_y ? point3{0, 1, 0} : point3{1, 0, 0}, {0, 0, 1}};
        return {x.put_cylindrical_surface(global_placement(s, p), std::fabs(r)),
                !((k == 0 && r < 0) || (k == 1 && r > 0))};
      }
      default: break;
    }
    // Conics and aspheres too: a face on a revolved profile bounded by its rim circle alone
    // is not rebuilt by CAD readers, a B-spline patch over the outline is.
    constexpr int n = 39;
    const double rim = outer_radius(s), d = 1.01 * rim, f = 2 * d / (n - 1);
    std::vector<double> t(n);
    for (int k2 = 0; k2 < n; ++k2) t[static_cast<std::size_t>(k2)] = -d + k2 * f;
    t[1] = -d + 2 * f / 3, t[2] = -d + 5 * f / 3, t[n - 3] = d - 5 * f / 3, t[n - 2] = d - 2 * f / 3, t[n - 1] = d;
    std::vector<double> knots{-d};
    for (int k2 = 2; k2 <= n - 3; ++k2) knots.push_back(-d + k2 * f);
    knots.push_back(d);
    // The parameters sit at the Greville abscissae of the knots, where a patch reproduces x
    // and y exactly; its heights are solved for so that it passes through the sags there
    // (heights taken as they are would lift it by the sag's curvature times the spacing
    // squared).
    std::vector<double> full(4, -d);
    full.insert(full.end(), knots.begin() + 1, knots.end() - 1);
    full.insert(full.end(), 4, d);
    // A face that ends short of the rim, a flat ring beyond it, carries its own sag on smoothly.
    const double own_rim = e.flat_faces[k] ? std::min(rim, face_extent(s)) : rim;
    std::vector<double> z;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        z.push_back(patch_sag(s, own_rim, t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]));
    if (const std::vector<double> heights = interpolating_patch(full, t, z); !heights.empty()) z = heights;
    std::vector<point3> points;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        points.push_back(local_to_global(s, t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)],
                                         z[static_cast<std::size_t>(i * n + j)]));
    patch = x.put_bspline_surface(points, n, knots);
    // Its normal is +z: out of the solid on the back face only.
    return {patch, k == 1};
  }

  // A rim circle about the axis of surface g at height z, from the end of its reference
  // direction, clockwise seen from +z. On a patch it comes with its trace in the patch's
  // parameters, the local x and y, so that a CAD kernel need not project it onto the patch,
  // which put a few millionths on the element's volume: the circle then runs the other way,
  // the way such a trace can, and its edge against it.
  int rim_circle_edge(int g, int vertex, double z, double radius, const point3& reference) {
    if (!patch)
      return x.put_edge_curve(
          vertex, vertex,
          x.put_circle(x.put_placement(global_placement(g, {{0, 0, z}, {0, 0, -1}, reference})), radius));
    const int circle = x.put_circle(x.put_placement(global_placement(g, {{0, 0, z}, {0, 0, 1}, reference})), radius);
    return x.put_edge_curve(vertex, vertex, x.put_surface_circle(circle, patch, radius, reference[0], reference[1]),
                            false);
  }

  // Orientation of an outline edge in face k's own loop.
  static bool forward(int k, int q) { return (k == 0) == (q == 0); }

  int bound(int q, int loop) { return q == 0 ? x.put_face_outer_bound(loop) : x.put_face_bound(loop); }

  int circle_outline(int k) {
    const int s = frame_of(k);
    const double r = outline_radius(k);
    // The outline meets the rim cylinder unless a flat ring lies between them; a face whose
    // sag is the same all round the outline holds the circle itself, unless the cylinder
    // stands askew to it.
    const bool askew = skewed(k) && !e.flat_faces[k];
    const bool sampled = askew || (!mirror_back(k) && sampled_rim_needed(big()) && !round_at(s, r));
    const auto own = [&](double u, double v) { return local_to_global(s, u, v, face_z(k, u, v)); };
    const double z = face_z(k, 0, r);
    step_face_set& set = e.faces[k].sets[0];
    set.points[0] = askew ? face_point(k, 0, r) : own(0, r);
    set.vertices[0] = x.put_vertex(set.points[0]);
    if (sampled) {
      const surface_curve c = askew ? rim_curve_points(lift(k), 0, 0, 0, r, r) : rim_curve_points(own, 0, 0, 0, r, r);
      set.edges[0] = x.put_edge_curve(set.vertices[0], set.vertices[0],
                                      x.put_bspline_curve(c.points, c.multiplicities, c.knots, true));
    } else {
      set.edges[0] = rim_circle_edge(s, set.vertices[0], z, r, {0, 1, 0});
    }
    return x.put_face_outer_bound(x.put_edge_loop({x.put_oriented_edge(set.edges[0], k == 0)}));
  }

  int aperture_outline(int k, int q, const special_aperture& a) {
    const int g = frame_of(k);
    step_face_set& set = e.faces[k].sets[q];
    if (shape(a) == 1) {
      const double cx = (a.sa_x[0] + a.sa_x[1]) / 2, cy = (a.sa_y[0] + a.sa_y[1]) / 2;
      const double ha = (a.sa_x[1] - a.sa_x[0]) / 2, hb = (a.sa_y[1] - a.sa_y[0]) / 2, t = a.sa_rotation * degrees;
      const bool round = std::fabs(ha - hb) < 1e-6, centred = std::fabs(cx) < 1e-6 && std::fabs(cy) < 1e-6;
      const int cls = sf(g).surface_type;
      int kind = 2;  // 0 circle, 1 ellipse, 2 sampled
      if (mirror_back(k)) kind = round ? 0 : 1;
      else if (!skewed(k)) {
        if (cls == 0 && centred) kind = round ? 0 : 1;
        else if (cls == 1 && centred && round) kind = 0;
        // A centred circle on a face whose sag is the same all round it lies in one plane.
        if (kind == 2 && centred && round && round_at(g, ha)) kind = 0;
      }
      if (kind == 2) {
        const surface_curve c = rim_curve_points(lift(k), cx, cy, t, ha, hb);
        set.points[0] = c.points.front();
        set.vertices[0] = x.put_vertex(set.points[0]);
        set.edges[0] = x.put_edge_curve(set.vertices[0], set.vertices[0],
                                        x.put_bspline_curve(c.points, c.multiplicities, c.knots, true));
      } else if (kind == 0) {
        // At the sampled curve's first point, so that the rim's seam meets both faces there.
        const double vx = -ha * std::sin(t), vy = ha * std::cos(t), z = face_z(k, vx, vy);
        set.points[0] = local_to_global(g, vx, vy, z);
        set.vertices[0] = x.put_vertex(set.points[0]);
        set.edges[0] = rim_circle_edge(g, set.vertices[0], z, ha, {1, 0, 0});
      } else {
        const double vx = -hb * std::sin(t), vy = hb * std::cos(t), z = face_z(k, vx, vy);
        set.points[0] = local_to_global(g, vx, vy, z);
        set.vertices[0] = x.put_vertex(set.points[0]);
        set.edges[0] = x.put_edge_curve(
            set.vertices[0], set.vertices[0],
            x.put_ellipse(global_placement(g, {{0, 0, z}, {0, 0, -1}, {std::cos(t), std::sin(t), 0}}), ha, hb));
      }
      return bound(q, x.put_edge_loop({x.put_oriented_edge(set.edges[0], forward(k, q))}));
    }
    const auto corners = polygon_corners(a);
    const int n = static_cast<int>(corners.size());
    for (int m = 0; m < n; ++m) {
      const auto& c = corners[static_cast<std::size_t>(m)];
      set.points[m] = face_point(k, c[0], c[1]);
      set.vertices[m] = x.put_vertex(set.points[m]);
    }
    const bool straight = mirror_back(k) || sf(g).surface_type == 0;
    std::vector<int> oriented;
    for (int m = 0; m < n; ++m) {
      const int next = (m + 1) % n;
      int curve;
      if (straight) {
        const point3& p0 = set.points[m];
        const point3& p1 = set.points[next];
        curve = x.put_line({(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, (p0[2] + p1[2]) / 2}, unit(sub(p1, p0)));
      } else {
        const auto& c0 = corners[static_cast<std::size_t>(m)];
        const auto& c1 = corners[static_cast<std::size_t>(next)];
        const surface_curve c = profile_points(lift(k), c0[0], c0[1], c1[0], c1[1]);
        curve = x.put_bspline_curve(c.points, c.multiplicities, c.knots, false);
      }
      set.edges[m] = x.put_edge_curve(set.vertices[m], set.vertices[next], curve);
      oriented.push_back(x.put_oriented_edge(set.edges[m], forward(k, q)));
    }
    if (k == 1) std::reverse(oriented.begin(), oriented.end());
    return bound(q, x.put_edge_loop(oriented));
  }

  void write_face(int k) {
    const auto [surface, same_sense] = face_surface(k);
    const int b = big();
    int outer;
    if (const special_aperture* a = edge_entry(b)) {
      e.outline_kinds[0] = shape(*a);
      outer = aperture_outline(k, 0, *a);
    } else {
      outer = circle_outline(k);
    }
    int inner = 0;
    if (const special_aperture* h = hole_entry(b)) {
      e.outline_kinds[1] = shape(*h);
      inner = aperture_outline(k, 1, *h);
    }
    std::string name;
    if (!mirror_back(k)) {
      name = "KERU surface " + std::to_string(surface_of(k));
      if (sf(surface_of(k)).note && *sf(surface_of(k)).note) name += std::string(" ") + sf(surface_of(k)).note;
    }
    e.shell_faces.push_back(x.put_advanced_face(name, outer, inner, surface, same_sense));
  }

  // The big face's edge aperture bounds both faces, whatever their own apertures: a ring out
  // to a circle around it would stand outside the rim.
  // A face whose own sag ends short of the rim: a smaller aperture, or a table that stops
  // inside its aperture, where the rim of the big face may lie on the table's flat part.
  bool needs_rim_flat(int k) const {
    if (e.mirror_only || is_mirror(surface_of(0)) || has_specials(surface_of(k)) || edge_entry(big())) return false;
    const double a = face_extent(surface_of(k)), b = rim_radius();
    return std::fabs(a - b) >= 1e-4 && a < b;
  }

  void write_rim_flat(int k) {
    const int s = surface_of(k);
    const double r = rim_radius();
    const int inner = x.put_face_bound(x.put_edge_loop({x.put_oriented_edge(e.faces[k].sets[0].edges[0], k == 1)}));
    const double z = sag(s, 0, face_extent(s));
    step_face_set& set = e.flats[k].sets[0];
    if (skewed(k)) {
      // Where the ring's plane meets the rim cylinder standing on face 0.
      const auto on_ring = [&](double u, double v) {
        return point_along_axis(surface_of(0), u, v, s, [z](double, double) { return z; });
      };
      const surface_curve c = rim_curve_points(on_ring, 0, 0, 0, r, r);
      set.points[0] = c.points.front();
      set.vertices[0] = x.put_vertex(set.points[0]);
      set.edges[0] = x.put_edge_curve(set.vertices[0], set.vertices[0],
                                      x.put_bspline_curve(c.points, c.multiplicities, c.knots, true));
    } else {
      set.points[0] = local_to_global(s, 0, r, z);
      set.vertices[0] = x.put_vertex(set.points[0]);
      const int circle = x.put_circle(x.put_placement(global_placement(s, {{0, 0, z}, {0, 0, -1}, {0, 1, 0}})), r);
      set.edges[0] = x.put_edge_curve(set.vertices[0], set.vertices[0], circle);
    }
    const int outer = x.put_face_outer_bound(x.put_edge_loop({x.put_oriented_edge(set.edges[0], k == 0)}));
    const int plane = x.put_plane(global_placement(s, {{0, 0, z}, {0, 0, k == 0 ? 1.0 : -1.0}, {0, 1, 0}}));
    e.shell_faces.push_back(x.put_advanced_face("", outer, inner, plane, false));
  }

  // The rim between the two faces along the outline (r 0) or the hole (r 1). A hole's rim
  // runs its edges the other way round and faces the axis, so that every edge of the shell
  // is used once in each direction.
  void write_rim(int r) {
    const int b = big();
    const special_aperture* entry = r == 0 ? edge_entry(b) : hole_entry(b);
    const bool hole = r == 1;
    const int s0 = surface_of(0);
    if (!entry || shape(*entry) == 1) {
      int rim;
      step_placement p{{0, 0, -1000}, {0, 0, 1}, {1, 0, 0}};
      if (!entry) {
        rim = x.put_cylindrical_surface(global_placement(s0, p), rim_radius());
      } else {
        const double cx = (entry->sa_x[0] + entry->sa_x[1]) / 2, cy = (entry->sa_y[0] + entry->sa_y[1]) / 2;
        const double a = (entry->sa_x[1] - entry->sa_x[0]) / 2, bb = (entry->sa_y[1] - entry->sa_y[0]) / 2;
        const double t = entry->sa_rotation * degrees;
        p = {{cx, cy, -10}, {0, 0, 1}, {std::cos(t), std::sin(t), 0}};
        rim = std::fabs(a - bb) < 1e-6 ? x.put_cylindrical_surface(global_placement(s0, p), a)
                                       : x.put_elliptic_cylinder(global_placement(s0, p), a, bb);
      }
      const step_face_set& front = r == 0 && e.flat_faces[0] ? e.flats[0].sets[0] : e.faces[0].sets[r];
      const step_face_set& back = r == 0 && e.flat_faces[1] ? e.flats[1].sets[0] : e.faces[1].sets[r];
      const point3 axis = direction(s0, {0, 0, 1});
      const point3& fp = front.points[0];
      const int line = x.put_line({fp[0] + 1000 * axis[0], fp[1] + 1000 * axis[1], fp[2] + 1000 * axis[2]}, axis);
      const int seam = x.put_edge_curve(front.vertices[0], back.vertices[0], line);
      std::vector<int> loop{x.put_oriented_edge(seam, !hole)};
      for (int m = 11; m >= 0; --m)
        if (back.edges[m]) loop.push_back(x.put_oriented_edge(back.edges[m], !hole));
      loop.push_back(x.put_oriented_edge(seam, hole));
      for (int m = 0; m < 12 && front.edges[m]; ++m) loop.push_back(x.put_oriented_edge(front.edges[m], hole));
      if (hole) std::reverse(loop.begin(), loop.end());
      const int bound = x.put_face_outer_bound(x.put_edge_loop(loop));
      e.shell_faces.push_back(x.put_advanced_face("", bound, 0, rim, !hole));
      return;
    }
    const int n = e.outline_kinds[r] == 3 ? 3 : 4;
    const step_face_set& f0 = e.faces[0].sets[r];
    const step_face_set& f1 = e.faces[1].sets[r];
    std::vector<int> planes, uprights;
    for (int m = 0; m < n; ++m) {
      const point3 u = unit(sub(f0.points[m], f1.points[m]));
      const point3 w = unit(sub(f0.points[(m + 1) % n], f0.points[m]));
      const point3& p = f0.points[m];
      planes.push_back(
          x.put_plane({{p[0] + u[0] + w[0], p[1] + u[1] + w[1], p[2] + u[2] + w[2]}, unit(cross(u, w)), u}));
      const point3& q = f1.points[m];
      uprights.push_back(x.put_edge_curve(f1.vertices[m], f0.vertices[m],
                                          x.put_line({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2}, u)));
    }
    for (int m = 0; m < n; ++m) {
      std::vector<int> loop{x.put_oriented_edge(uprights[static_cast<std::size_t>(m)], hole),
                            x.put_oriented_edge(f1.edges[m], !hole),
                            x.put_oriented_edge(uprights[static_cast<std::size_t>((m + 1) % n)], !hole),
                            x.put_oriented_edge(f0.edges[m], hole)};
      if (hole) std::reverse(loop.begin(), loop.end());
      const int bound = x.put_face_outer_bound(x.put_edge_loop(loop));
      // The side plane's normal (u x w) faces the axis of an outline.
      e.shell_faces.push_back(x.put_advanced_face("", bound, 0, planes[static_cast<std::size_t>(m)], hole));
    }
  }

  bool degenerate() const {
    const int b = big();
    if (const special_aperture* a = edge_entry(b)) {
      if (degenerate_entry(*a)) return true;
    } else {
      for (int k = 0; k < 2; ++k)
        if (!(beam_aperture(mirror_back(k) ? surface_of(0) : surface_of(k)) > 0)) return true;
    }
    const special_aperture* h = hole_entry(b);
    return h && degenerate_entry(*h);
  }
};

void step_exporter::write_elements() {
  for (int i = 1; i <= image_surface - 1; ++i) {
    const int role = surface_role(i);
    if (role < 0) continue;
    element_ = step_element{};
    step_element& e = element_;
    if (role == 1) {
      e.mirror_only = true;
      e.faces[0].surface = i;
    } else {
      e.faces[1].surface = i;
      int j = i - 1;
      while (j >= 1 && !starts_element(j)) --j;
      if (j < 1 || j < i - 4) continue;
      e.faces[0].surface = j;
      const int s0 = j, s1 = i;
      e.big_face = has_specials(s0) ? 0 : has_specials(s1) ? 1 : beam_aperture(s1) > beam_aperture(s0) ? 1 : 0;
    }
    step_element_writer w{*this, e};
    if (w.degenerate()) {
      ++skipped_;
      sink::msg_box(msg_degenerate_element, {e.faces[0].surface, e.mirror_only ? e.faces[0].surface : i});
      continue;
    }
    for (int k = 0; k < 2; ++k) e.flat_faces[k] = w.needs_rim_flat(k);
    w.write_face(0);
    w.write_face(1);
    for (int k = 0; k < 2; ++k)
      if (e.flat_faces[k]) w.write_rim_flat(k);
    w.write_rim(0);
    if (hole_entry(w.big())) w.write_rim(1);
    std::string shell = "CLOSED_SHELL('',(";
    for (std::size_t k = 0; k < e.shell_faces.size(); ++k) shell += (k ? ",#" : "#") + std::to_string(e.shell_faces[k]);
    const int shell_id = record(shell + "))");
    ++lens_number_;
    const std::string name =
        "KERU Lens " + std::to_string(lens_number_) + " " + std::string(sf(e.faces[0].surface).glass_name, 10);
    solids_.push_back(record("MANIFOLD_SOLID_BREP(" + step_string(name) + ",#" + std::to_string(shell_id) + ")"));
  }
}
