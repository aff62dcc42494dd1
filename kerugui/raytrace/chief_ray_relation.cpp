// A ray at the image surface measured against the chief ray: intercept and slope
// differences and the optical path difference on the reference sphere.
#include <bit>
#include <cmath>
#include <numbers>
#include <span>

#include "raytrace/chief_measure_kernel.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_internal.h"

using ray_detail::index_at;

byte_t ref_sphere_missed;

namespace {

void rotate_by_kind(const ref_frame& f, double v[3]) {
  const double* r = f.rotation;
  if (f.kind == 1) {
    const double y = r[4] * v[1] + r[5] * v[2];
    const double z = r[7] * v[1] + r[8] * v[2];
    v[1] = y;
    v[2] = z;
  } else if (f.kind == 2) {
    const double x = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
    const double y = r[3] * v[0] + r[4] * v[1] + r[5] * v[2];
    const double z = r[6] * v[0] + r[7] * v[1] + r[8] * v[2];
    v[0] = x;
    v[1] = y;
    v[2] = z;
  }
}

// Into the chief ray's frame, where that frame is in force.
void into_chief_frame(const ref_frame& frame, ray_record& ray) {
  for (int i = 0; i < 3; ++i) ray.pos[i] -= frame.origin[i];
  if (frame.kind == 0) return;
  if (ray.normal_len2 != 1.0) {
    const double len = std::sqrt(ray.normal_len2);
    for (double& n : ray.normal) n /= len;
    ray.cos_incidence /= len;
    ray.normal_len2 = 1.0;
  }
  rotate_by_kind(frame, ray.pos);
  rotate_by_kind(frame, ray.dir);
  rotate_by_kind(frame, ray.normal);
}

// What every ray is measured against, read from the chief ray and the settings once: a batch
// of rays then pays for none of it ray by ray.
struct chief_measure {
  explicit chief_measure(bool sphere_allowed);
  // Up to measure_width rays, already in the chief ray's frame where that is in force, in
  // the lanes of the batch kernels: the figures into the rays.
  void operator()(std::span<ray_record* const> rays) const;
  // One ray in one lane.
  void operator()(ray_record& ray) const;
  // Lanes 0 .. count - 1, their inputs set and those past the count up to the widest build's
  // vector repeating one of them; a point beyond the reach of the reference sphere sets
  // ref_sphere_missed.
  void run(measure_lanes& l, int count) const;
  [[gnu::always_inline]] void to_lane(const ray_record& ray, measure_lanes& l, int i) const;

  chief_reference c;
  bool chromatic_lens;
  bool in_waves;

 private:
  // The ray's figures from lane i, as its mode and the settings finish them.
  [[gnu::always_inline]] void from_lane(const measure_lanes& l, int i, ray_record& ray) const;
};

chief_measure::chief_measure(bool sphere_allowed) {
  const ray_record& chief = chief_ray;
  for (int i = 0; i < 3; ++i) {
    c.pos[i] = chief.pos[i];
    c.dir[i] = chief.dir[i];
  }
  const double mc = chief.dir[2];
  c.flat = std::fabs(mc) < 1e-40;
  c.slope_x = c.flat ? 0.0 : chief.dir[0] / mc;
  c.slope_y = c.flat ? 0.0 : chief.dir[1] / mc;
  c.afocal = afocal_mode != 0;
  c.radius = chief.ref_sphere_radius;
  c.radius2 = c.radius * c.radius;
  c.sphere = ref_sphere_mode != 0 && std::fabs(c.radius) < 9.9e7 && sphere_allowed;
  c.opl = chief.opl;
  c.chroma_path = chief.chroma_path;
  chromatic_lens = num_wavelengths > 2;
  in_waves = opd_in_waves && wavelength_table != nullptr;
}

inline void chief_measure::to_lane(const ray_record& ray, measure_lanes& l, int i) const {
  ray_detail::put_measure_input(l, i, ray.pos[0], ray.pos[1], ray.pos[2], ray.dir[0], ray.dir[1], ray.dir[2], ray.opl,
                                ray.chroma_path, ray.index_prev, ray.wavelength, chromatic_lens);
}

inline void chief_measure::from_lane(const measure_lanes& l, int i, ray_record& ray) const {
  for (int a = 0; a < 5; ++a) ray.result[a] = l.result[a][i];
  if (ray.mode == 4) ray.result[5] = l.path_index[i];
  ray.opd = l.opd[i];
  const bool chromatic = chromatic_lens && ray.index_prev != nullptr;
  if (chromatic) ray.chroma_path = l.chroma[i];
  if (ray.mode != 4 && in_waves) {
    const double waves = 1000.0 * lens_unit_mm / wavelength_table[ray.wavelength].wavelength;
    ray.opd *= waves;
    if (chromatic) ray.chroma_path *= waves;
  }
}

void chief_measure::run(measure_lanes& l, int count) const {
  const measure_kernel_fn kernel = batch_kernels_avx2() ? measure_lanes_avx2 : measure_lanes_baseline;
  if (kernel(c, l, count) != 0) ref_sphere_missed = 1;
}

// Lanes to a multiple of the widest build's vector.
int padded_lanes(int count) { return (count + lane_pad - 1) / lane_pad * lane_pad; }

void copy_measure_input(measure_lanes& l, int from, int to) {
  for (int a = 0; a < 3; ++a) {
    l.pos[a][to] = l.pos[a][from];
    l.dir[a][to] = l.dir[a][from];
  }
  l.opl[to] = l.opl[from];
  l.chroma_path[to] = l.chroma_path[from];
  l.index[to] = l.index[from];
  l.spread[to] = l.spread[from];
}

// The given lanes repeat lane `model`'s input.
void repeat_measure_input(measure_lanes& l, int model, unsigned lanes) {
  for (; lanes != 0; lanes &= lanes - 1) copy_measure_input(l, model, std::countr_zero(lanes));
}

void chief_measure::operator()(std::span<ray_record* const> rays) const {
  measure_lanes l;
  const int count = static_cast<int>(rays.size());
  for (int i = 0; i < count; ++i) to_lane(*rays[i], l, i);
  // Lanes past the count repeat the first ray.
  repeat_measure_input(l, 0, lane_bits(count, padded_lanes(count)));
  run(l, count);
  for (std::size_t i = 0; i < rays.size(); ++i) from_lane(l, static_cast<int>(i), *rays[i]);
}

void chief_measure::operator()(ray_record& ray) const {
  measure_lanes l;
  to_lane(ray, l, 0);
  if (measure_kernel_of<one_lane_math>::measure(c, l, 0) != 0) ref_sphere_missed = 1;
  from_lane(l, 0, ray);
}

// The chief ray's frame, where it is in force.
const ref_frame* chief_frame() { return chief_ray_coordinates ? chief_ray.chief_ray_frame : nullptr; }

// The measure is taken after the frame change: the ray may be the chief ray itself.
void relate(ray_record& ray, bool sphere_allowed) {
  if (const ref_frame* frame = chief_frame()) into_chief_frame(*frame, ray);
  const chief_measure measure(sphere_allowed);
  measure(ray);
}

// Distance along one field direction at which the chief ray's neighbour crosses it.
double crossing_distance(const double u[2]) {
  const double* d = differential_ray_data;
  double g[6];
  for (int i = 0; i < 6; ++i) g[i] = u[0] * d[12 + i] + u[1] * d[18 + i];
  const ray_record& c = chief_ray;
  const double dot = c.cos_incidence;
  const double h = std::fabs(dot) < 1e-40 ? 0.0 : (c.normal[0] * g[3] + c.normal[1] * g[4] + c.normal[2] * g[5]) / dot;
  const double dk = g[3] - h * c.dir[0], dl = g[4] - h * c.dir[1], dm = g[5] - h * c.dir[2];
  const double ax = std::fabs(g[0]), ay = std::fabs(g[1]);
  const auto usable = [](double a, double b) { return std::fabs(a) > 1e-8 && std::fabs(b) > 1e-8; };
  if (ay > ax) {
    if (usable(g[1], dl)) return g[1] / dl;
    if (usable(g[0], dk)) return g[0] / dk;
  } else {
    if (usable(g[0], dk)) return g[0] / dk;
    if (usable(g[1], dl)) return g[1] / dl;
  }
  return usable(g[2], dm) ? g[2] / dm : 0.0;
}

}  // namespace

namespace ray_detail {

void relate_ray_to_chief_ray(ray_record& ray, int) { relate(ray, true); }

}  // namespace ray_detail

void relate_ray_to_chief_ray_copy(ray_record& ray, int sphere_correction) { relate(ray, sphere_correction != 0); }

unsigned step_and_measure_rays(std::span<ray_record> rays, measure_lanes& lanes) {
  const ref_frame* frame = chief_frame();
  const chief_measure measure(true);
  // Brought into the chief ray's frame, rays are measured from their records.
  unsigned measured = 0;
  if (frame != nullptr) step_rays_to_image(rays);
  else measured = ray_detail::step_rays_into_measure(rays, lanes, measure.chromatic_lens);
  const int count = static_cast<int>(rays.size());
  // Ray by ray only over those the kernel did not measure, lane by lane only over those to fill.
  for (unsigned rest = lane_bits(0, count) & ~measured; rest != 0; rest &= rest - 1) {
    const int r = std::countr_zero(rest);
    ray_record& ray = rays[static_cast<std::size_t>(r)];
    if (ray.error != 0) continue;
    if (frame != nullptr) into_chief_frame(*frame, ray);
    measure.to_lane(ray, lanes, r);
    measured |= 1u << r;
  }
  if (measured == 0) return 0;
  // The lanes of the rays that failed, and those past the count, repeat a measured ray.
  const int model = std::countr_zero(measured);
  repeat_measure_input(lanes, model, lane_bits(0, padded_lanes(count)) & ~measured);
  measure.run(lanes, count);
  return measured;
}

void relate_rays_to_chief_ray(std::span<ray_record> rays) {
  const ref_frame* frame = chief_frame();
  const chief_measure measure(true);
  ray_record* group[measure_width];
  std::size_t count = 0;
  for (ray_record& ray : rays) {
    if (ray.error != 0 || ray.mode == 8) continue;
    if (frame != nullptr) into_chief_frame(*frame, ray);
    group[count++] = &ray;
    if (count == measure_width) {
      measure(group);
      count = 0;
    }
  }
  if (count > 0) measure(std::span(group, count));
}

void chief_ray_reference_sphere() {
  ray_record& c = chief_ray;
  if (ref_sphere_mode == 2) {
    c.ref_sphere_radius = std::fabs(c.segment) > 1e-40 ? c.segment : 1e-40;
    return;
  }
  double u[2] = {c.fbx, c.fby};
  const double len = std::hypot(u[0], u[1]);
  if (len < 1e-40) {
    u[0] = u[1] = 0.7071067811865476;
  } else {
    u[0] /= len;
    u[1] /= len;
  }
  const double v[2] = {-u[1], u[0]};
  const double i = crossing_distance(u);
  const double j = crossing_distance(v);
  double r = 0.0;
  if (std::fabs(i) < 1e-40) r = j;
  else if (std::fabs(j) < 1e-40) r = i;
  else r = 2.0 * i * j / (i + j);
  if (ref_sphere_mode == 0 || std::fabs(r) > 9.9e7) r = 9.9e7;
  if (std::fabs(r) < 1e-8) r = 1e8 / lens_unit_mm;
  c.ref_sphere_radius = r;
}

void apply_ray_frame_to_point(const ray_record& ray, double& x, double& y, double& z, int add_offset) {
  const double* r = ray.return_matrix;
  if (ray.return_kind == 2) {
    const double a = r[0] * x + r[1] * y + r[2] * z;
    const double b = r[3] * x + r[4] * y + r[5] * z;
    const double c = r[6] * x + r[7] * y + r[8] * z;
    x = a;
    y = b;
    z = c;
  } else if (ray.return_kind == 1) {
    const double b = r[4] * y + r[5] * z;
    const double c = r[7] * y + r[8] * z;
    y = b;
    z = c;
  }
  if (add_offset) {
    x += ray.return_offset[0];
    y += ray.return_offset[1];
    z += ray.return_offset[2];
  }
}

int ref_frame_rotate(const ref_frame& frame, double& x, double& y, double& z) {
  double v[3] = {x, y, z};
  rotate_by_kind(frame, v);
  x = v[0];
  y = v[1];
  z = v[2];
  return frame.kind;
}

void angles_to_direction(double a, double b, double& x, double& y, double& z) {
  constexpr double half_pi = std::numbers::pi / 2.0;
  if (a == 0.0 && b == 0.0) {
    x = y = 0.0;
    z = 1.0;
    return;
  }
  // Work on the larger angle A and the other B, then put them back in their slots.
  const bool a_larger = std::fabs(a) >= std::fabs(b);
  const double big = a_larger ? a : b;
  const double other = a_larger ? b : a;
  double tb = 0.0, tbig = 0.0, tz = 1.0;
  if (other == 0.0 && std::fabs(big) > half_pi / 2.0 && std::fabs(big) < 1.5 * half_pi) {
    // Near a right angle the tangent is not formed: sine and cosine from the cotangent.
    const double cot = big <= -half_pi ? -std::tan(big + half_pi) : 1.0 / std::tan(big);
    const double s = (big < 0.0 ? -1.0 : 1.0) / std::sqrt(1.0 + cot * cot);
    tbig = s;
    tz = cot * s;
  } else {
    tbig = std::tan(big);
    tb = std::tan(other);
    if (std::fabs(big) > half_pi) {
      // Past a right angle the ray runs backwards; each transverse part keeps its sense.
      tz = -1.0;
      tbig = -tbig;
      if (std::fabs(other) >= half_pi) tb = -tb;
    }
    const double len = std::sqrt(tbig * tbig + tb * tb + tz * tz);
    tbig /= len;
    tb /= len;
    tz /= len;
  }
  x = a_larger ? tbig : tb;
  y = a_larger ? tb : tbig;
  z = tz;
}

double slope_angle(double a, double b) {
  if (a == 0.0) return 0.0;
  return std::atan2(a, b);
}
