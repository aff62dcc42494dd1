// The paraxial start: a ray from the object point through its point of the paraxial entrance
// pupil, carried to the vertex plane of surface 1. One formula serves a single ray and lanes of
// rays of one object point, so that both round every operation alike. Plain data, and
// templates of internal linkage, only: the lane kernels' AVX2 build includes it too.
#pragma once

// What the rays of one object point share.
struct paraxial_aim {
  double ebr;          // entrance beam radius
  double entry_x;      // the chief ray's entry height times the field
  double entry_y;
  bool offset;         // the reference ray's pupil offset is added (ray aiming on)
  double offset_x;     // entrance beam radius times the reference ray's pupil coordinates
  double offset_y;
  double x0, y0, d;    // the object point, and its distance to surface 1
  double vertex_x;     // -x0 / d and -y0 / d: the slopes to the vertex
  double vertex_y;
  double vertex_root;  // sqrt(1 + vertex_x^2 + vertex_y^2)
  bool turned;         // the ray runs against d: its direction cosine M and path turn
};

// Rays of one object point side by side: their pupil points in, their paraxial starts out.
constexpr int paraxial_lanes_width = 32;
struct paraxial_lanes {
  double px[paraxial_lanes_width], py[paraxial_lanes_width];
  double x[paraxial_lanes_width], y[paraxial_lanes_width];
  double k[paraxial_lanes_width], l[paraxial_lanes_width], m[paraxial_lanes_width];
  double segment[paraxial_lanes_width];
};

// Starts lanes 0 to below count; the lanes up to the next multiple of the widest build's vector
// must hold pupil points too.
using paraxial_kernel_fn = void (*)(const paraxial_aim& aim, paraxial_lanes& lanes, int count);
void paraxial_lanes_avx2(const paraxial_aim& aim, paraxial_lanes& lanes, int count);
void paraxial_lanes_baseline(const paraxial_aim& aim, paraxial_lanes& lanes, int count);

namespace {

template <class T>
struct paraxial_ray {
  T x, y;        // on the vertex plane of surface 1
  T k, l, m;     // direction cosines
  T segment;     // path to (x, y) less the path to the vertex
};

// The ray of pupil point (px, py), with root the square root of a T.
template <class T, class Root>
[[gnu::always_inline]] inline paraxial_ray<T> paraxial_geometry(const paraxial_aim& a, T px, T py, Root root) {
  T xa = a.ebr * px + a.entry_x;
  T ya = a.ebr * py + a.entry_y;
  if (a.offset) {
    xa += a.offset_x;
    ya += a.offset_y;
  }
  const T sx = (xa - a.x0) / a.d, sy = (ya - a.y0) / a.d;
  const T slope_root = root(1.0 + sx * sx + sy * sy);
  T m = 1.0 / slope_root;
  paraxial_ray<T> r;
  r.x = xa;
  r.y = ya;
  r.k = sx * m;
  r.l = sy * m;
  // Path to the point minus path to the vertex, written so the two lengths never cancel.
  r.segment = (xa * (sx + a.vertex_x) + ya * (sy + a.vertex_y)) / (a.vertex_root + slope_root);
  if (a.turned) {
    m = -m;
    r.segment = -r.segment;
  }
  r.m = m;
  return r;
}

// The lanes a vector of Math (raytrace/lane_vectors.h) at a time.
template <class Math>
void start_paraxial_lanes(const paraxial_aim& aim, paraxial_lanes& lanes, int count) {
  using vd = typename Math::vd;
  for (int first = 0; first < count; first += Math::width) {
    const paraxial_ray<vd> r = paraxial_geometry(aim, Math::load(lanes.px + first), Math::load(lanes.py + first),
                                                 [](vd v) { return Math::root(v); });
    Math::store(r.x, lanes.x + first);
    Math::store(r.y, lanes.y + first);
    Math::store(r.k, lanes.k + first);
    Math::store(r.l, lanes.l + first);
    Math::store(r.m, lanes.m + first);
    Math::store(r.segment, lanes.segment + first);
  }
}

}  // namespace
