#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>

#include "raytrace/lane_vectors.h"
#include "raytrace/paraxial_start.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_internal.h"

using namespace ray_detail;

namespace {

bool differential_mode(int mode) { return mode == 0 || mode == 6; }

double sine_deg(double a) { return a == 0.0 ? 0.0 : std::sin(a * std::numbers::pi / 180.0); }
double cosine_deg(double a) { return a == 0.0 ? 1.0 : std::cos(a * std::numbers::pi / 180.0); }

// Fails the ray at surface 1 (the start's own failures that are not the object point's).
void fail_at(ray_record& ray, int surface, int code) {
  ray.surface = surface;
  report_ray_failure(ray, code);
}

// A disc of the pupil seen from the object point: the limits of the offsets along x and y
// such that the direction cosines run linearly with the pupil coordinate across the disc.
struct pupil_cone {
  double q, sx, sy, n;
  double lo[2], hi[2];
};

pupil_cone make_cone(double cx, double cy, double r, double x0, double y0, double distance) {
  pupil_cone pc;
  pc.q = 1.0 / distance;
  pc.sx = (cx - x0) * pc.q;
  pc.sy = (cy - y0) * pc.q;
  pc.n = 1.0 / std::sqrt(1.0 + pc.sx * pc.sx + pc.sy * pc.sy);
  pc.sx *= pc.n;
  pc.sy *= pc.n;
  pc.q *= pc.n;
  const double axis_s[2] = {pc.sx, pc.sy};
  for (int i = 0; i < 2; ++i) {
    const double s = axis_s[i];
    const double a = -pc.q * r * r;
    double b = a - 2.0 * s * r;
    double c = 1.0 - pc.q * b;
    if (c < 0.0) c = 1.0;
    const double wa = (r + s * b / (1.0 + std::sqrt(c))) / std::sqrt(c);
    b = a + 2.0 * s * r;
    c = 1.0 - pc.q * b;
    if (c < 0.0) c = 1.0;
    const double wb = -(r - s * b / (1.0 + std::sqrt(c))) / std::sqrt(c);
    pc.lo[i] = std::min(wa, wb);
    pc.hi[i] = std::max(wa, wb);
  }
  return pc;
}

double cone_offset(const pupil_cone& pc, int axis, double p) {
  return pc.lo[axis] + (p * 0.5 + 0.5) * (pc.hi[axis] - pc.lo[axis]);
}

double cone_fraction(const pupil_cone& pc, int axis, double u) {
  const double w = pc.hi[axis] - pc.lo[axis];
  return std::fabs(w) <= 1e-40 ? 0.0 : (2.0 * u - pc.lo[axis] - pc.hi[axis]) / w;
}

// Pupil coordinates mapped into the real pupil limits of the ray's wavelength.
void map_to_real_pupil(const ray_record& ray, const ray_record& ref, double& px, double& py) {
  if (ray_aim_mode != 2 || ray.mode == 0 || ray.mode == 6 || ray.mode == 7) return;
  if (ref.pupil_bounds_table == nullptr) return;
  const pupil_bounds& b = ref.pupil_bounds_table[ray.wavelength];
  px = (ray.fxrf + 1.0) * 0.5 * (b.x_high - b.x_low) + b.x_low;
  py = (ray.fyrf + 1.0) * 0.5 * (b.y_high - b.y_low) + b.y_low;
}

void extended_aperture_start(ray_record& ray, double x0, double y0, double z0, double t) {
  double a = 0.0, b = 0.0;
  const double* n = object_point_sag.normal;
  direction_to_tilt_angles(n[0], n[1], n[2], a, b);
  a += ray.fyrf * extended_aperture_angle;
  b -= ray.fxrf * extended_aperture_angle;
  ray.dir[0] = -sine_deg(b);
  ray.dir[1] = sine_deg(a) * cosine_deg(b);
  ray.dir[2] = cosine_deg(a) * cosine_deg(b);
  const double d = t - z0;
  ray.pos[0] = x0;
  ray.pos[1] = y0;
  ray.pos[2] = -d;
  ray.segment = ray.opl = ray.chroma_path = 0.0;
  inv_object_distance = d != 0.0 ? 1.0 / d : 0.0;
}

// A point source at the SASD distance on the axis.
void source_distance_start(ray_record& ray, double x0, double y0, double d, double t) {
  const double s = cond_sasd;
  trace_differentials = 0;
  const double fx = ray.fxrf, fy = ray.fyrf;
  const double* n_obj = surface_array[0].index_after;
  const double ratio = object_na / (n_obj != nullptr ? n_obj[0] : 1.0);
  const double a = ratio > -1.0 && ratio < 1.0 ? std::asin(ratio) : std::numbers::pi / 2.0;
  const double h = s * std::tan(a);
  double k = 0.0, l = 0.0, hx = 0.0, hy = 0.0;
  if (std::fabs(entrance_beam_radius) < 0.1 * std::fabs(t) || cond_epxy) {
    const double ta = std::tan(a);
    const double g = s * std::sqrt(ta * ta * (fx * fx + fy * fy) + 1.0);
    k = h * fx / g;
    l = h * fy / g;
    hx = h * fx;
    hy = h * fy;
  } else {
    const double sa = std::sin(a);
    const double bx = 1.0 - fx * fx * sa * sa;
    const double by = 1.0 - fy * fy * sa * sa;
    if (bx < 1e-40 || by < 1e-40) {
      fail_at(ray, 1, ray_missed);
      return;
    }
    const double tx = fx * sa / std::sqrt(bx);
    const double ty = fy * sa / std::sqrt(by);
    const double nn = std::sqrt(fx * fx * sa * sa / bx + 1.0 + fy * fy * sa * sa / by);
    k = tx / nn;
    l = ty / nn;
    hx = s * tx;
    hy = s * ty;
  }
  double m = std::sqrt(1.0 - k * k - l * l);
  ray.pos[0] = -hx + (k / m) * d;
  ray.pos[1] = (l / m) * d;
  set_relative_path(ray, x0 - hx, y0, d, ray.pos[0], ray.pos[1]);
  const double ry = hy / s, rx = hx / s;
  ray.segment -= s * (std::sqrt(1.0 + ry * ry + rx * rx) - std::sqrt(1.0 + ry * ry));
  if ((d >= 0.0 && t < 0.0) || (d < 0.0 && t > 0.0)) {
    m = -m;
    ray.segment = -ray.segment;
  }
  ray.dir[0] = k;
  ray.dir[1] = l;
  ray.dir[2] = m;
  set_start_path(ray);
  if (differential_mode(ray.mode)) {
    ray.pupil_eff[0] = fx;
    ray.pupil_eff[1] = fy;
  }
}

void telecentric_start(ray_record& ray, double x0, double y0, double d, double t) {
  trace_differentials = 0;
  const double r =
      std::fabs(t) < 1e-40 || std::fabs(d / t - 1.0) < 1e-40 ? std::fabs(ebr_setting) : std::fabs(d / t * ebr_setting);
  double w = 1.0 + (r / d) * (r / d);
  if (w < 0.0) w = 1.0;
  const double limit = (1.0 / d < 0.0 ? -r : r) / std::sqrt(w);
  const double lo = -limit, hi = limit;
  const double ux = lo + (ray.fxrf * 0.5 + 0.5) * (hi - lo);
  const double uy = lo + (ray.fyrf * 0.5 + 0.5) * (hi - lo);
  const double k = ux / d, l = uy / d;
  double m2 = 1.0 - (ux * ux + uy * uy) / (d * d);
  const double m = m2 < 0.0 ? 1.0 : std::sqrt(m2);
  const double tt = -(ux * ux + uy * uy) / d;
  ray.segment = -(tt / (m + 1.0)) / m;
  ray.pos[0] = x0 + ux + k * ray.segment;
  ray.pos[1] = y0 + uy + l * ray.segment;
  ray.dir[0] = k;
  ray.dir[1] = l;
  ray.dir[2] = m;
  set_start_path(ray);
  if (differential_mode(ray.mode)) ray.pupil_eff[0] = ray.pupil_eff[1] = 0.0;
}

// Large apertures: the pupil cone over the disc of surface 1 about the reference aim point,
// or over the entrance pupil in ray-aim mode 0.
void pupil_cone_start(ray_record& ray, const ray_record& ref, double x0, double y0, double d) {
  trace_differentials = 0;
  const bool on_pupil = ray_aim_mode == 0 || entrance_pupil_start;
  const double cx = on_pupil ? 0.0 : chief_ray_entry_height * ray.fbx + entrance_beam_radius * ref.fxrf;
  const double cy = on_pupil ? 0.0 : chief_ray_entry_height * ray.fby + entrance_beam_radius * ref.fyrf;
  const double r = on_pupil ? std::fabs(entrance_pupil_radius) : std::fabs(entrance_beam_radius);
  const double distance = on_pupil ? d + entrance_pupil_distance : d;
  if (distance == 0.0) {
    fail_at(ray, 0, ray_missed);
    return;
  }
  const pupil_cone pc = make_cone(cx, cy, r, x0, y0, distance);
  double px = ray.fxrf, py = ray.fyrf;
  map_to_real_pupil(ray, ref, px, py);
  const double ux = cone_offset(pc, 0, px), uy = cone_offset(pc, 1, py);
  const double tt = (-pc.q * ux - 2.0 * pc.sx) * ux + (-pc.q * uy - 2.0 * pc.sy) * uy;
  const double k = pc.sx + pc.q * ux, l = pc.sy + pc.q * uy;
  const double m2 = pc.n * pc.n + pc.q * tt;
  const double m = m2 < 0.0 ? 1.0 : std::sqrt(m2);
  const double seg = -(tt / (pc.n + m)) / m;
  double x = ux + k * seg, y = uy + l * seg;
  if (on_pupil) {
    x -= k * entrance_pupil_distance / m;
    y -= l * entrance_pupil_distance / m;
  } else {
    x += cx;
    y += cy;
  }
  ray.pos[0] = x;
  ray.pos[1] = y;
  ray.dir[0] = k;
  ray.dir[1] = l;
  ray.dir[2] = m;
  set_relative_path(ray, x0, y0, d, x, y);
  set_start_path(ray);
}

// What the paraxial start of a ray of this object point and mode shares with the others.
paraxial_aim aim_of(const ray_record& ray, const ray_record& ref, double x0, double y0, double d, double t) {
  paraxial_aim a{};
  a.ebr = entrance_beam_radius;
  a.entry_x = chief_ray_entry_height * ray.fbx;
  a.entry_y = chief_ray_entry_height * ray.fby;
  a.offset = !differential_mode(ray.mode) && ray_aim_mode != 0 && !entrance_pupil_start;
  a.offset_x = a.ebr * ref.fxrf;
  a.offset_y = a.ebr * ref.fyrf;
  a.x0 = x0;
  a.y0 = y0;
  a.d = d;
  a.vertex_x = -x0 / d;
  a.vertex_y = -y0 / d;
  a.vertex_root = std::sqrt(1.0 + a.vertex_x * a.vertex_x + a.vertex_y * a.vertex_y);
  a.turned = (d >= 0.0 && t < 0.0) || (d < 0.0 && t > 0.0);
  return a;
}

// The pupil point the paraxial start aims at.
void paraxial_pupil_point(const ray_record& ray, const ray_record& ref, double& px, double& py) {
  px = ray.fxrf;
  py = ray.fyrf;
  if (!entrance_pupil_start) map_to_real_pupil(ray, ref, px, py);
}

void put_paraxial_ray(ray_record& ray, double x, double y, double k, double l, double m, double segment) {
  ray.pos[0] = x;
  ray.pos[1] = y;
  ray.dir[0] = k;
  ray.dir[1] = l;
  ray.dir[2] = m;
  ray.segment = segment;
  set_start_path(ray);
}

void paraxial_start(ray_record& ray, const ray_record& ref, double x0, double y0, double d, double t) {
  double px = 0, py = 0;
  paraxial_pupil_point(ray, ref, px, py);
  const paraxial_ray<double> r =
      paraxial_geometry(aim_of(ray, ref, x0, y0, d, t), px, py, [](double v) { return std::sqrt(v); });
  put_paraxial_ray(ray, r.x, r.y, r.k, r.l, r.m, r.segment);
  const double ebr = entrance_beam_radius;
  if (!differential_mode(ray.mode)) return;
  const bool large = std::fabs(ebr) >= 0.1 * std::fabs(t) && !cond_epxy;
  if (!large) {
    ray.pupil_eff[0] = ray_aim_mode == 0 ? ray.fxrf : 0.0;
    ray.pupil_eff[1] = ray_aim_mode == 0 ? ray.fyrf : 0.0;
    return;
  }
  const bool on_pupil = ray_aim_mode == 0 || entrance_pupil_start;
  const double cx = on_pupil ? 0.0 : chief_ray_entry_height * ray.fbx + ebr * ref.fxrf;
  const double cy = on_pupil ? 0.0 : chief_ray_entry_height * ray.fby + ebr * ref.fyrf;
  const double distance = on_pupil ? d + entrance_pupil_distance : d;
  if (distance == 0.0) {
    ray.pupil_eff[0] = ray.pupil_eff[1] = 0.0;
    return;
  }
  const pupil_cone pc =
      make_cone(cx, cy, on_pupil ? std::fabs(entrance_pupil_radius) : std::fabs(ebr), x0, y0, distance);
  const double ux = on_pupil ? x0 + ray.dir[0] * (d + entrance_pupil_distance) / pc.n : 0.0;
  const double uy = on_pupil ? y0 + ray.dir[1] * (d + entrance_pupil_distance) / pc.n : 0.0;
  ray.pupil_eff[0] = cone_fraction(pc, 0, ux);
  ray.pupil_eff[1] = cone_fraction(pc, 1, uy);
}

}  // namespace

namespace ray_detail {

void pupil_cone_position(const ray_record& ray, double x0, double y0, double d, double& px, double& py) {
  const ray_record& ref = chief_ray;
  const bool on_pupil = ray_aim_mode == 0 || entrance_pupil_start;
  const double cx = on_pupil ? 0.0 : chief_ray_entry_height * ray.fbx + entrance_beam_radius * ref.fxrf;
  const double cy = on_pupil ? 0.0 : chief_ray_entry_height * ray.fby + entrance_beam_radius * ref.fyrf;
  const double r = on_pupil ? std::fabs(entrance_pupil_radius) : std::fabs(entrance_beam_radius);
  const double distance = on_pupil ? d + entrance_pupil_distance : d;
  if (distance == 0.0) return;
  const pupil_cone pc = make_cone(cx, cy, r, x0, y0, distance);
  if (pc.q == 0.0) return;
  // The cone's direction cosines run linearly with the offsets: K = sx + q u.
  px = cone_fraction(pc, 0, (ray.dir[0] - pc.sx) / pc.q);
  py = cone_fraction(pc, 1, (ray.dir[1] - pc.sy) / pc.q);
}

}  // namespace ray_detail

namespace {

// The start a ray takes once start_ray has placed its object point, with what it needs.
enum class start_kind { ended, source_distance, telecentric, pupil_cone, paraxial };
struct placed_start {
  start_kind kind = start_kind::ended;
  double x0 = 0, y0 = 0, d = 0, t = 0;
};

// All of start_ray up to the start of the ray's own kind. The starts that place no object point
// of their own (reference aiming, the extended aperture) and the failures end the ray here.
placed_start place_start(ray_record& ray) {
  placed_start p;
  if (!common_start(ray)) return p;
  if (extended_aperture_mode) {
    trace_differentials = 0;
  } else {
    trace_differentials = differentials_allowed;
    ray.bend_term = 0.0;
  }
  const double t = surface_array[0].TH;
  const bool reference_aiming = wide_angle_mode && aiming_model_valid && reference_surface >= 2;
  if (reference_aiming && t >= 1e8 && !extended_aperture_mode) {
    aim_reference_infinite(ray);
    return p;
  }

  double x0 = object_height * ray.fbx, y0 = object_height * ray.fby, z0 = object_height * ray.fbz;
  if (!place_object_point(ray, x0, y0, z0)) {
    if (extended_aperture_mode && differential_mode(ray.mode)) {
      ray.pupil_eff[0] = ray.fxrf;
      ray.pupil_eff[1] = ray.fyrf;
    }
    return p;
  }
  if (extended_aperture_mode) {
    extended_aperture_start(ray, x0, y0, z0, t);
    if (differential_mode(ray.mode)) {
      ray.pupil_eff[0] = ray.fxrf;
      ray.pupil_eff[1] = ray.fyrf;
    }
    return p;
  }

  const double d = t - z0;
  if (d == 0.0) {
    fail_at(ray, 1, ray_missed);
    return p;
  }
  inv_object_distance = 1.0 / d;
  if (reference_aiming) {
    aim_reference_finite(ray, x0, y0, z0, d);
    return p;
  }
  ray.pos[2] = 0.0;
  p = {start_kind::paraxial, x0, y0, d, t};
  const bool large = std::fabs(entrance_beam_radius) >= 0.1 * std::fabs(t);
  if (std::fabs(cond_sasd) > 1e-40 && surface_array[0].coordinate_record == nullptr && ray.fbx == 0.0 &&
      ray.fby == 0.0 && ray.fbz == 0.0)
    p.kind = start_kind::source_distance;
  else if (telecentric_mode && std::fabs(t) < 1e8) p.kind = start_kind::telecentric;
  else if (large && !cond_epxy && !differential_mode(ray.mode)) p.kind = start_kind::pupil_cone;
  return p;
}

void start_placed(ray_record& ray, const ray_record& ref, const placed_start& p) {
  switch (p.kind) {
    case start_kind::ended: break;
    case start_kind::source_distance: source_distance_start(ray, p.x0, p.y0, p.d, p.t); break;
    case start_kind::telecentric: telecentric_start(ray, p.x0, p.y0, p.d, p.t); break;
    case start_kind::pupil_cone: pupil_cone_start(ray, ref, p.x0, p.y0, p.d); break;
    case start_kind::paraxial: paraxial_start(ray, ref, p.x0, p.y0, p.d, p.t); break;
  }
}

// The same object point, to the bit, and the same paraxial aim.
bool same_aim(const ray_record& a, const ray_record& b) {
  return std::memcmp(&a.fbx, &b.fbx, sizeof a.fbx) == 0 && std::memcmp(&a.fby, &b.fby, sizeof a.fby) == 0 &&
         std::memcmp(&a.fbz, &b.fbz, sizeof a.fbz) == 0 && differential_mode(a.mode) == differential_mode(b.mode);
}

// Rays of one object point waiting for their paraxial start in lanes. Their object points are
// placed; only arithmetic of their own is left, which no other ray's start can change.
struct paraxial_group {
  paraxial_lanes lanes;
  ray_record* rays[paraxial_lanes_width];
  paraxial_aim aim{};
  int count = 0;

  bool takes(const ray_record& ray) const { return count < paraxial_lanes_width && (count == 0 || same_aim(*rays[0], ray)); }

  void add(ray_record& ray, const ray_record& ref, const placed_start& p) {
    if (count == 0) aim = aim_of(ray, ref, p.x0, p.y0, p.d, p.t);
    paraxial_pupil_point(ray, ref, lanes.px[count], lanes.py[count]);
    rays[count++] = &ray;
  }

  void start() {
    if (count == 0) return;
    for (int i = count; i % lane_pad != 0; ++i) {
      lanes.px[i] = lanes.px[0];
      lanes.py[i] = lanes.py[0];
    }
    const paraxial_kernel_fn kernel = batch_kernels_avx2() ? paraxial_lanes_avx2 : paraxial_lanes_baseline;
    kernel(aim, lanes, count);
    for (int i = 0; i < count; ++i)
      put_paraxial_ray(*rays[i], lanes.x[i], lanes.y[i], lanes.k[i], lanes.l[i], lanes.m[i], lanes.segment[i]);
    count = 0;
  }
};

}  // namespace

void start_ray(ray_record& ray, const ray_record* ref_ray) {
  start_placed(ray, ref_ray != nullptr ? *ref_ray : chief_ray, place_start(ray));
}

void start_ray_batch(std::span<ray_record> rays) {
  const ray_record& ref = chief_ray;
  paraxial_group group;
  for (ray_record& ray : rays) {
    const placed_start p = place_start(ray);
    if (p.kind == start_kind::paraxial && !differential_mode(ray.mode)) {
      if (!group.takes(ray)) group.start();
      group.add(ray, ref, p);
    } else {
      start_placed(ray, ref, p);
    }
  }
  group.start();
}
