#include "analysis/spot_generation.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/ray_batch_trace.h"
#include "analysis/spot_lanes_kernel.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

bool spot_lattice_for(double d, spot_lattice& out) {
  if (!(d > 0.0) || d > 1e6) return false;
  const double n = std::floor(1.0 / (pupil_lattice_unit * d) + 0.5);
  if (n < 1.0 || n > INT_MAX / 8.0) return false;
  // The step is whole lattice units, so d divisions rarely fit the pupil exactly: every odd
  // multiple of N within the rim is taken, as many on each side of the axis, however N was
  // rounded. Counting d lines instead stops short of the rim where N was rounded down (at
  // 3000 divisions, N = 5 for 5.4, by 7% of the radius) and, for even d, reaches one line
  // further on one side than on the other.
  const int rim = static_cast<int>(std::lround(1.0 / pupil_lattice_unit));
  // The points nearest the axis stand half a step off it in x and in y: at 1.41 divisions or
  // fewer they lie outside the pupil, and the lattice has no point in it.
  if (2.0 * n * n > static_cast<double>(rim) * rim) return false;
  out.half_step = static_cast<int>(n);
  out.step = 2 * out.half_step;
  out.half_lines = out.half_step > rim ? 0 : (rim - out.half_step) / out.step;
  out.lines = 2 * out.half_lines + 1;
  out.first = out.half_step + out.half_lines * out.step;
  return true;
}

double image_space_index(int k) {
  if (image_surface < 1 || surface_array == nullptr) return 1.0;
  const double* n = surface_array[image_surface - 1].index_after;
  return n != nullptr ? n[k] : 1.0;
}

namespace {

// The chief ray's reference sphere (or afocal plane) as spot_pupil_point and the generation
// measure against it, read from the chief ray once for the many rays of a diagram.
spot_reference chief_reference_sphere() {
  spot_reference s{};
  s.afocal = afocal_mode != 0;
  s.radius = chief_ray.ref_sphere_radius;
  for (int i = 0; i < 3; ++i) {
    s.chief_point[i] = chief_ray.pos[i];
    s.chief_direction[i] = chief_ray.dir[i];
    s.centre[i] = s.chief_point[i] - s.radius * s.chief_direction[i];
  }
  return s;
}

spot_kernel_fn chosen_spot_kernel() { return batch_kernels_avx2() ? spot_lanes_avx2 : spot_lanes_baseline; }

}  // namespace

void spot_pupil_point(const double p[3], const double v[3], double out[3], bool& missed) {
  spot_lanes lanes;
  for (int a = 0; a < 3; ++a) {
    lanes.chief.pos[a][0] = p[a];
    lanes.chief.dir[a][0] = v[a];
  }
  lanes.intensity[0] = 0.0;
  if (spot_kernel_of<one_lane_math>::measure(chief_reference_sphere(), lanes, 0) != 0) missed = true;
  for (int a = 0; a < 3; ++a) out[a] = lanes.pupil[a][0];
}

namespace {

// The points of one lattice line that are traced: m from `from` to below `to`, at x0 + m step,
// those from inside_lo to below inside_hi inside the pupil disc. Points outside it are traced
// only with pupil bounds.
struct lattice_run {
  int y;
  double fy;
  int x0, step;
  int from, to;
  int inside_lo, inside_hi;
};

// Rays traced together: enough to keep the batch step busy, few enough that their records
// stay in cache between the step and the storing.
constexpr std::size_t batch_rays = 32;
static_assert(batch_rays <= measure_width && batch_rays <= 32);  // a bit of each 32-bit mask per point

// What taking the points has made so far: the weight of the points, the state of the line
// (0 before any ray, 1 rays stored, 2 a failure after them or at the start of a half line, -1 a
// ray stored after such a failure) and whether the rays leave gaps in the pupil. A batch takes
// its points in a copy of it held apart from the store, which the stores into the records then
// cannot make the compiler read again.
struct taking {
  double total_weight = 0;
  int line_state = 0;
  // The lattice line of the wavelength's last stored ray; before the first, one beyond every
  // line, so that the first leaves no gap (lattice coordinates are 32-bit).
  static constexpr std::int64_t no_line_yet = INT64_MAX / 2;
  std::int64_t previous_lattice_y = no_line_yet;
  bool gaps = false;

  // Field by field: a block copy of the whole would load it back across the stores of its
  // fields just made, which stalls.
  void keep(const taking& t) {
    total_weight = t.total_weight;
    line_state = t.line_state;
    previous_lattice_y = t.previous_lattice_y;
    gaps = t.gaps;
  }

  // A ray stored after a failure on the line leaves a gap.
  void end_line() {
    if (line_state == -1) gaps = true;
    line_state = 0;
  }
};

struct generator {
  ray_record base{};
  const pupil_bounds* bounds = nullptr;  // pupil-bounds mode
  spot_reference reference = chief_reference_sphere();
  spot_ray_sums* sums = nullptr;
  bool refused = false;

  // Per wavelength.
  int k = 0;
  double wavelength_weight = 0;
  double n_image = 1;
  // Lines further apart than this leave a gap; the rings of the extended-aperture pattern,
  // whose lattice coordinates are 32-bit, none.
  std::int64_t step = 0;
  taking taken;

  // The points not yet traced and taken, side by side in lattice order; bit p of the masks:
  // a line ended just before point p, the point is the first of its lattice line, it lies
  // outside the pupil disc. Whether a line ended after the last of them, and the rays of the
  // points.
  double point_fx[batch_rays], point_fy[batch_rays];
  int point_lx[batch_rays], point_ly[batch_rays];
  std::uint32_t after_line_end = 0, first_of_line = 0, outside_disc = 0;
  std::size_t pending = 0;
  bool line_ended = false;
  std::vector<ray_record> rays;
  // The figures of the rays that reached the image, ray r of the batch in lane r.
  spot_lanes lanes;
  // A batch's worth of the wavelength's unstarted ray: a batch starts as one block copy of
  // it, much cheaper than copying the large record ray by ray.
  std::vector<ray_record> fresh;

  // A point of the extended-aperture pattern.
  void point(int lx, int ly, double fx, double fy) {
    const std::size_t p = pending;
    point_lx[p] = lx;
    point_ly[p] = ly;
    point_fx[p] = fx;
    point_fy[p] = fy;
    begin_points(p);
    if (++pending == batch_rays) flush();
  }
  // The points of a lattice line, filled into the batches a stretch at a time.
  void run(const lattice_run& r);
  // A line ending twice over ends it once.
  void line() { line_ended = true; }
  void flush();
  void measure_points(std::size_t count, unsigned measured);
  void take_traced(std::size_t first, std::size_t count);
  void refuse(std::size_t p);
  // The points from p on follow the line end, if one came before them.
  void begin_points(std::size_t p) {
    if (line_ended) after_line_end |= lane_bits(p, p + 1);
    line_ended = false;
  }
  // The shares of the weight of points a to below b, one by one.
  void weigh(std::size_t a, std::size_t b, taking& t) const {
    std::uint32_t weighed = lane_bits(a, b);
    if (bounds != nullptr) weighed &= ~outside_disc;
    for (; weighed != 0; weighed &= weighed - 1) t.total_weight += wavelength_weight;
  }
  void store(std::size_t r, int i, std::size_t p);
};

void generator::run(const lattice_run& r) {
  const double u = pupil_lattice_unit;
  for (int m = r.from; m < r.to;) {
    const std::size_t p = pending;
    const int n = std::min(r.to - m, static_cast<int>(batch_rays - p));
    int* lx = point_lx + p;
    int* ly = point_ly + p;
    double* fx = point_fx + p;
    double* fy = point_fy + p;
    for (int i = 0, x = r.x0 + m * r.step; i < n; ++i, x += r.step) {
      lx[i] = x;
      ly[i] = r.y;
      fx[i] = x * u;
      fy[i] = r.fy;
    }
    if (m == 0) first_of_line |= lane_bits(p, p + 1);
    const int inside_lo = std::clamp(r.inside_lo - m, 0, n), inside_hi = std::clamp(r.inside_hi - m, inside_lo, n);
    outside_disc |= lane_bits(p, p + static_cast<std::size_t>(n)) &
                    ~lane_bits(p + static_cast<std::size_t>(inside_lo), p + static_cast<std::size_t>(inside_hi));
    begin_points(p);
    pending += static_cast<std::size_t>(n);
    m += n;
    if (pending == batch_rays) flush();
  }
}

// Traces the pending points and takes them and the ends of lines in order. A point is traced
// only while the store has room for it when its turn comes: each round traces no more points
// than the store's room at the round's start, and each point stores at most one ray.
void generator::flush() {
  std::size_t next = 0;
  while (next < pending) {
    const std::int64_t room = refused ? 0 : static_cast<std::int64_t>(spot_capacity) - spot_ray_count;
    const std::size_t count =
        room <= 0 ? 0
                  : static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(pending - next)));
    rays.assign(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t r = 0; r < count; ++r) {
      rays[r].fxrf = point_fx[next + r];
      rays[r].fyrf = point_fy[next + r];
    }
    measure_points(count, trace_ray_batch_into_lanes(rays, lanes.chief));
    const int stored_before_batch = spot_ray_count;
    take_traced(next, count);
    next += count;
    sums->add(stored_before_batch, spot_ray_count - stored_before_batch);
    // No room at all: the rest is refused untraced.
    if (room <= 0)
      for (; next < pending; ++next) refuse(next);
  }
  pending = 0;
  after_line_end = first_of_line = outside_disc = 0;
  if (line_ended) taken.end_line();
  line_ended = false;
}

// The batch's rays that reached the image (bits of measured), measured against the chief ray in
// their lanes, measured on the reference sphere, all before any is stored. The lanes of the
// others, each repeating the point and direction of a ray that reached the image, are measured
// too.
void generator::measure_points(std::size_t count, unsigned measured) {
  if (measured == 0) return;
  for (std::size_t r = 0; r < count; ++r) lanes.intensity[r] = rays[r].intensity;
  // Lanes past the count up to the widest build's vector repeat the first ray.
  for (std::size_t i = count; i % lane_pad != 0; ++i) lanes.intensity[i] = lanes.intensity[0];
  const unsigned missed = chosen_spot_kernel()(reference, lanes, static_cast<int>(count));
  // Every ray that reached the image is stored: one off the sphere marks the diagram.
  if (ref_sphere_mode != 0 && missed != 0) ref_sphere_missed = 1;
}

// The traced points from point first on, their rays from rays[0]: each point's share of the
// weight, then its ray stored or its failure marked on the line. The rays stored one after
// another on one line are taken together. Each round traces no more points than the store
// has room for.
void generator::take_traced(std::size_t first, std::size_t count) {
  taking t = taken;
  int stored = spot_ray_count;
  const std::uint32_t ends = after_line_end >> first;
  for (std::size_t ray = 0; ray < count;) {
    if ((ends >> ray & 1) != 0) t.end_line();
    if (rays[ray].error != 0) {
      weigh(first + ray, first + ray + 1, t);
      if (t.line_state == 1 || (spot_half_pupil && (first_of_line >> (first + ray) & 1) != 0)) t.line_state = 2;
      ++ray;
      continue;
    }
    // Up to the next failure or the line's end, the line's state and its gap are what the
    // first ray leaves them: the rest, on the same line, leave no gap.
    const std::uint32_t later_ends = ends & ~lane_bits(0, ray + 1);
    const std::size_t line_end = later_ends == 0 ? count : std::min<std::size_t>(count, std::countr_zero(later_ends));
    if (point_ly[first + ray] - t.previous_lattice_y > step) t.gaps = true;
    if (t.line_state == 0) t.line_state = 1;
    else if (t.line_state == 2) t.line_state = -1;
    const std::size_t from = ray;
    do {
      store(ray, stored++, first + ray);
    } while (++ray < line_end && rays[ray].error == 0);
    weigh(first + from, first + ray, t);
    t.previous_lattice_y = point_ly[first + ray - 1];
  }
  spot_ray_count = stored;
  taken.keep(t);
}

// Point p refused untraced for want of room: its share of the weight, and the diagram is
// refused.
void generator::refuse(std::size_t p) {
  if ((after_line_end >> p & 1) != 0) taken.end_line();
  weigh(p, p + 1, taken);
  refused = true;
}

// Ray r of the batch, measured in lane r, of point p, as record i of the store.
void generator::store(std::size_t r, int i, std::size_t p) {
  const ray_record& ray = rays[r];
  const measure_lanes& c = lanes.chief;
  double w = lanes.amplitude[r];
  if (spot_apodised) {
    double x = point_fx[p], y = point_fy[p];
    if (bounds != nullptr) {
      const pupil_bounds& b = bounds[k];
      x = (x + 1.0) / 2.0 * (b.x_high - b.x_low) + b.x_low - chief_ray.pupil_eff[0];
      y = (y + 1.0) / 2.0 * (b.y_high - b.y_low) + b.y_low - chief_ray.pupil_eff[1];
    }
    const double g = y * y / apodization_scale[0] + x * x / apodization_scale[1];
    w = g > 200.0 ? 0.0 : w * std::exp(-g);
  }
  // Whole, from registers: stores into the record cannot then make the compiler read again
  // what they might have overwritten.
  spot_rays[i] = {.dx = c.result[0][r],
                  .dy = c.result[1][r],
                  .dx_slope = c.result[3][r],
                  .dy_slope = c.result[4][r],
                  .opd = c.opd[r],
                  .dir_x = lanes.pupil_dir[0][r],
                  .dir_y = lanes.pupil_dir[1][r],
                  .dir_z = lanes.pupil_dir[2][r],
                  .weight = w,
                  .pupil_x = lanes.pupil[0][r],
                  .pupil_y = lanes.pupil[1][r],
                  .pupil_z = lanes.pupil[2][r],
                  .count_factor = 1.0,
                  .lattice_x = point_lx[p],
                  .lattice_y = point_ly[p],
                  .wavelength_index = k};
  spot_ray_last_segment[i] = ray.segment;
  spot_ray_path_before_image[i] = ray.opl - ray.segment * n_image;
  spot_ray_image_dz[i] = c.result[2][r];
}

// Angle between the rings of the extended-aperture pattern of c divisions.
double ring_step(int c) {
  const double a = extended_aperture_angle * std::numbers::pi / 180.0;
  return c != 0 ? a / c : a;
}

// Points on the ring at angle t of the extended-aperture pattern (below 0: none).
int ring_points(double t, double du) { return static_cast<int>(2.0 * std::numbers::pi * std::sin(t) / du + 0.5); }

// The points of a lattice line (x0 + m step for 0 <= m < points) inside the pupil disc, m from lo
// to below hi: the test only grows with the distance from the axis, so they lie together
// around the point nearest it, and the run's ends are found by halving.
template <class Inside>
void inside_run(int x0, int step, int points, Inside inside, int& lo, int& hi) {
  lo = hi = 0;
  if (points <= 0) return;
  int c = x0 >= 0 ? 0 : std::min(points - 1, -x0 / step);
  if (c + 1 < points && std::abs(x0 + (c + 1) * step) < std::abs(x0 + c * step)) ++c;
  if (!inside(c)) return;
  int a = 0, b = c;  // the first point inside lies in [a, b]
  while (a < b) {
    const int mid = a + (b - a) / 2;
    if (inside(mid)) b = mid;
    else a = mid + 1;
  }
  lo = a;
  a = c;
  b = points - 1;  // the last, in [a, b]
  while (a < b) {
    const int mid = a + (b - a + 1) / 2;
    if (inside(mid)) a = mid;
    else b = mid - 1;
  }
  hi = a + 1;
}

// Every point of the extended-aperture pattern ring by ring: point(lx, ly, fx, fy) for each,
// ring_end() after each ring.
template <class Point, class RingEnd>
void for_each_ring_point(int c, Point point, RingEnd ring_end) {
  const double u = pupil_lattice_unit;
  const double du = ring_step(c);
  for (int l = 1; l <= c + 1; ++l) {
    const double t = (l - 1) * du;
    const int n = ring_points(t, du);
    if (n < 0) continue;
    const int points = n <= 1 ? 1 : n;
    for (int m = 0; m < points; ++m) {
      const double f = n <= 1 ? 0.0 : (m + 0.5) * 2.0 * std::numbers::pi / n;
      const double st = n <= 1 ? 0.0 : std::sin(t);
      double first = 0, second = 0;
      direction_to_tilt_angles(st * std::sin(f), st * std::cos(f), n <= 1 ? 1.0 : std::cos(t), first, second);
      const double fy = first / extended_aperture_angle, fx = second / extended_aperture_angle;
      point(static_cast<int>(fx / u), static_cast<int>(fy / u), fx, fy);
    }
    ring_end();
  }
}

// The traced points of every line of the square lattice of one wavelength, in lattice order.
template <class Run>
void for_each_lattice_run(const spot_lattice& lattice, bool with_bounds, Run run) {
  const double u = pupil_lattice_unit;
  const int points = spot_half_pupil ? lattice.half_lines + 1 : lattice.lines + 1;
  const int x0 = spot_half_pupil ? lattice.half_step : -lattice.first;
  for (int l = 0; l <= lattice.lines; ++l) {
    const int y = -lattice.first + l * lattice.step;
    const double fy = y * u;
    const auto inside = [&](int m) {
      const double fx = (x0 + m * lattice.step) * u;
      return fx * fx + fy * fy <= 1.0;
    };
    int lo = 0, hi = 0;
    inside_run(x0, lattice.step, points, inside, lo, hi);
    run(lattice_run{y, fy, x0, lattice.step, with_bounds ? 0 : lo, with_bounds ? points : hi, lo, hi});
  }
}

// Whether wavelength k is traced.
bool traced_wavelength(int k) {
  return k == spot_wavelength || (spot_all_wavelengths && wavelength_table[k].weight > 0.0);
}

// Makes room for every ray the generation can store, in the store and in the sums, before any
// is traced; a diagram that cannot have it is refused with the rays and the memory it would
// take.
int reserve_for_diagram(int wavelengths, int c, const spot_lattice& lattice, bool with_bounds, spot_ray_sums& sums) {
  std::int64_t per_wavelength = 0;
  if (extended_aperture_mode) {
    // Ring by ring: counting point by point would take as long as a huge pattern's tracing.
    const double du = ring_step(c);
    for (int l = 1; l <= c + 1; ++l) {
      const int n = ring_points((l - 1) * du, du);
      if (n >= 0) per_wavelength += n <= 1 ? 1 : n;
    }
  } else {
    for_each_lattice_run(lattice, with_bounds, [&](const lattice_run& r) { per_wavelength += r.to - r.from; });
  }
  std::int64_t traced = 0;
  for (int k = 0; k < wavelengths; ++k) traced += traced_wavelength(k);
  const std::int64_t rays = spot_ray_count + per_wavelength * traced;
  if (reserve_spot_store(rays) == 0) {
    sums.wavefront.reserve(static_cast<std::size_t>(rays));
    return 0;
  }
  sink::msg_format(msg_store_too_small, static_cast<double>(rays),
                   std::ceil(static_cast<double>(rays) * spot_ray_bytes / (1024.0 * 1024.0)), max_spot_ray_capacity);
  return status_prepared;
}

// Object-space tangent of an apodisation size given as a numerical aperture.
double na_tangent(double size, double n_object) {
  const double s = size / n_object;
  return 1.0 - s * s < 1e-40 ? 1.0 : s / std::sqrt(1.0 - s * s);
}

}  // namespace

int generate_spot_rays(spot_ray_sums& sums) {
  spot_total_weight = 0;
  ref_sphere_missed = 0;
  spot_pupil_gaps = 0;
  if (spot_capacity > 0) spot_rays[0].lattice_x = spot_rays[0].lattice_y = 0;
  generator g;
  g.sums = &sums;
  sums.add(0, spot_ray_count);
  g.base = chief_ray;
  g.base.mode = 4;
  g.base.error = 0;
  g.rays.reserve(batch_rays);
  if (ray_aim_mode == 2 && chief_ray.pupil_bounds_table != nullptr) g.bounds = chief_ray.pupil_bounds_table;
  const double r = chief_ray.ref_sphere_radius;
  const bool sphere_reference = ref_sphere_mode && !afocal_mode && std::fabs(r) > 1e-40;
  g.reference.from_point = afocal_mode || sphere_reference;
  g.reference.scale = afocal_mode ? 1.0 : sphere_reference ? 1.0 / r : 0.0;
  const int wavelengths = std::min<int>(num_wavelengths, spot_wavelength_slots);
  spot_lattice lattice{};
  const bool square_ok = spot_lattice_for(spot_grid_divisions, lattice);
  const int c = static_cast<int>(spot_grid_divisions);
  const bool usable = spot_grid_divisions >= 0.0 && c >= 0 && (extended_aperture_mode || square_ok);
  if (usable) {
    if (const int status = reserve_for_diagram(wavelengths, c, lattice, g.bounds != nullptr, sums); status != 0)
      return status;
  }
  for (int k = 0; k < wavelengths; ++k) {
    if (!traced_wavelength(k)) continue;
    const double weight = wavelength_table[k].weight;
    const int before = spot_ray_count;
    g.k = k;
    g.wavelength_weight = weight;
    g.n_image = image_space_index(k);
    g.reference.amplitude = std::sqrt(std::fabs(weight));
    if (g.bounds != nullptr) g.reference.amplitude *= std::sqrt(std::fabs(g.bounds[k].area_ratio));
    g.taken.previous_lattice_y = taking::no_line_yet;
    g.taken.line_state = 0;
    if (!usable) {
      spot_counts[k] = 0;
      continue;
    }
    g.step = extended_aperture_mode ? INT64_MAX : lattice.step;
    g.base.wavelength = k;
    g.fresh.assign(batch_rays, g.base);
    if (extended_aperture_mode) {
      for_each_ring_point(
          c, [&](int lx, int ly, double fx, double fy) { g.point(lx, ly, fx, fy); }, [&] { g.line(); });
    } else {
      for_each_lattice_run(lattice, g.bounds != nullptr, [&](const lattice_run& r) {
        g.run(r);
        g.line();
      });
    }
    g.flush();
    spot_counts[k] = spot_ray_count - before;
  }
  spot_total_weight = g.taken.total_weight;
  if (g.taken.gaps) spot_pupil_gaps = 1;
  int status = 0;
  if (spot_ray_count == 0) status = msg_no_spot_ray_stored;
  else if (g.refused) status = msg_store_full;
  else if (ref_sphere_missed) status = msg_off_reference_sphere;
  const spot_settings_record& s = spot_settings_in_force();
  const double ebr = ebr_setting;
  if (spot_apodised && std::fabs(ebr) > 1e-40) {
    double factor = 0.5 * s.apod_size_x * s.apod_size_y / (ebr * ebr);
    if (s.apod_kind == 2) {
      const double e = surface_array[0].TH;
      const double n0 = surface_array[0].index_after ? surface_array[0].index_after[0] : 1.0;
      factor = 0.5 * e * e * na_tangent(s.apod_size_x, n0) * na_tangent(s.apod_size_y, n0) / (ebr * ebr);
    }
    spot_total_weight *= factor;
  }
  return status;
}
