// A fan of exact rays across the pupil, listed against the chief ray: relative height at
// the reference surface, slope and intercept differences, optical path differences and, for
// the axial y fan, the offence against the sine condition.
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "raytrace/ray_commands.h"
#include "raytrace/ray_internal.h"

namespace {

constexpr int msg_title = -3205, msg_x_fan = -3198, msg_y_fan = -3197, msg_fixed = -3202;
constexpr int msg_intercepts = -3201, msg_opd_first = -3200, msg_opd_other = -3199;
constexpr int msg_opd_sine_first = -3233, msg_opd_sine_other = -3232, msg_common_columns = -3234;

bool chief_valid() { return ccl_flag_test(flag_chief_ray_valid) != 0; }

bool on_axis() { return chief_ray.fbx == 0 && chief_ray.fby == 0 && chief_ray.fbz == 0; }

bool sasd_forbids() { return std::fabs(cond_sasd) > 1e-40 && !on_axis(); }

double slope(double lateral, double m) { return std::fabs(m) < 1e-40 ? 0.0 : lateral / m; }

// The chief ray of the first wavelength that rays of another wavelength are measured
// against: image point, direction, slopes, reference-sphere radius and exit-pupil point.
struct chromatic_reference {
  double c0[3] = {0, 0, 0}, d0[3] = {0, 0, 0};
  double k0 = 0, l0 = 0;
  double r0 = 1e-40, e0[3] = {0, 0, 0};
  double c[3] = {0, 0, 0};  // the present chief ray's image point
  double kc = 0, lc = 0, mc = 0;
};

chromatic_reference measure_chromatic_reference() {
  chromatic_reference ref;
  if (current_wavelength == 0) return ref;
  const int wavelength = current_wavelength;
  if (!sasd_forbids()) {
    current_wavelength = 0;
    trace_chief_ray();
    current_wavelength = wavelength;
  }
  ray_record& c = chief_ray;
  for (int i = 0; i < 3; ++i) {
    ref.c0[i] = c.pos[i];
    ref.d0[i] = c.dir[i];
  }
  ref.k0 = slope(c.dir[0], c.dir[2]);
  ref.l0 = slope(c.dir[1], c.dir[2]);
  ref.r0 = afocal_mode ? 0.0 : c.ref_sphere_radius;
  for (int i = 0; i < 3; ++i) ref.e0[i] = ref.c0[i] - ref.r0 * ref.d0[i];
  if (!sasd_forbids()) {
    // The fan rays are related in the first wavelength's chief-ray frame: this chief ray is
    // traced in lens coordinates and taken into that frame, so its image point keeps its
    // shift from the first wavelength's.
    const byte_t coordinates = chief_ray_coordinates;
    chief_ray_coordinates = 0;
    trace_chief_ray();
    chief_ray_coordinates = coordinates;
    if (coordinates && c.chief_ray_frame != nullptr) {
      const ref_frame& frame = *c.chief_ray_frame;
      for (int i = 0; i < 3; ++i) c.pos[i] -= frame.origin[i];
      ref_frame_rotate(frame, c.pos[0], c.pos[1], c.pos[2]);
      ref_frame_rotate(frame, c.dir[0], c.dir[1], c.dir[2]);
    }
  }
  for (int i = 0; i < 3; ++i) ref.c[i] = c.pos[i];
  ref.kc = c.dir[0];
  ref.lc = c.dir[1];
  ref.mc = c.dir[2];
  return ref;
}

// The tilt the shift of the chief ray's image point gives the wavefront of a ray at
// another wavelength, as optical path.
double chromatic_tilt(const chromatic_reference& ref, const ray_record& ray) {
  const double dc[3] = {ref.c[0] - ref.c0[0], ref.c[1] - ref.c0[1], ref.c[2] - ref.c0[2]};
  double term = 0;
  if (!afocal_mode) {
    if (std::fabs(ref.r0) < 1e-40) return 0;
    // Q: where the ray, traced back from its image point, meets the sphere of radius R0
    // about C0, on the side the radius's sign gives.
    const double w[3] = {ray.pos[0] - ref.c0[0], ray.pos[1] - ref.c0[1], ray.pos[2] - ref.c0[2]};
    const double wd = ray_detail::dot3(w, ray.dir);
    const double disc = wd * wd - ray_detail::dot3(w, w) + ref.r0 * ref.r0;
    const double root = disc > 0 ? std::sqrt(disc) : 0.0;
    const double t = ref.r0 > 0 ? wd + root : wd - root;
    const double q[3] = {ray.pos[0] - t * ray.dir[0] - ref.e0[0], ray.pos[1] - t * ray.dir[1] - ref.e0[1],
                         ray.pos[2] - t * ray.dir[2] - ref.e0[2]};
    term = -ray_detail::dot3(q, dc) / ref.r0;
  } else if (std::fabs(ref.mc) >= 1e-40) {
    const double w[3] = {ray.pos[0] - ref.c0[0], ray.pos[1] - ref.c0[1], ray.pos[2] - ref.c0[2]};
    const double denominator = ray_detail::dot3(ray.dir, ref.d0);
    const double t = std::fabs(denominator) < 1e-40 ? 0.0 : ray_detail::dot3(w, ref.d0) / denominator;
    term = (ray.pos[0] - t * ray.dir[0] - ref.c0[0]) * (ref.k0 - ref.kc / ref.mc) +
           (ray.pos[1] - t * ray.dir[1] - ref.c0[1]) * (ref.l0 - ref.lc / ref.mc);
  }
  const double* before = surface_array[image_surface].index_before;
  term *= ray_detail::index_at(before, current_wavelength);
  if (opd_in_waves && wavelength_table != nullptr)
    term *= 1000.0 * lens_unit_mm / wavelength_table[current_wavelength].wavelength;
  return term;
}

// What the sine-condition column needs of the chief ray, set up once per fan.
struct sine_condition {
  double p = 0, rs = 0, q = 0, w = 0;
  bool near_object = false;
};

sine_condition measure_sine_condition() {
  sine_condition s;
  const ray_record& c = chief_ray;
  const double l = c.dir[1], m = c.dir[2];
  const double* d = differential_ray_data;
  s.p = m * m < 1e-40 ? 0.0 : (m * d[10] - l * d[11]) / (m * m);
  s.rs = c.ref_sphere_radius;
  if (m < 0) {
    s.p = -s.p;
    s.rs = -s.rs;
  }
  s.q = s.rs + c.result[5];
  const double th = surface_array[0].TH;
  s.w = std::fabs(th) < 1e-40 ? 0.0 : (entrance_beam_radius / th) * (entrance_beam_radius / th);
  s.near_object =
      (0.1 * std::fabs(th) <= entrance_beam_radius && !cond_epxy) || (std::fabs(th) < 1e8 && telecentric_mode);
  return s;
}

double sine_offence(const sine_condition& s, ray_record& ray, double dya, double dy) {
  const double z = std::fabs(dya) < 1e-40 ? 0.0 : -dy / dya;
  const double product = (z + s.rs) * ray.dir[1];
  const double a = std::fabs(product) < 1e-40 ? 0.0 : 1.0 / product;
  double m = ray.fyrf;
  double g = 0;
  if (wide_angle_mode && aiming_model_valid && reference_surface > 1) {
    ray.mode = 7;
    start_ray(ray, nullptr);
    ray.mode = 2;
    m = ray.result[3];
    g = 1.0 / std::sqrt(m * m * s.w + 1.0);
  } else {
    if (ray_aim_mode == 2 && chief_ray.pupil_bounds_table != nullptr) {
      const pupil_bounds& b = chief_ray.pupil_bounds_table[current_wavelength];
      m = (m + 1) / 2 * (b.y_high - b.y_low) + b.y_low - chief_ray.fyrf;
    }
    if (s.near_object) {
      const double b = (1 - m * m) * s.w + 1;
      if (b < 0) {
        g = m = 0;
      } else {
        g = std::sqrt(b) / std::sqrt(1 + s.w);
        m /= std::sqrt(b);
      }
    } else {
      g = 1.0 / std::sqrt(m * m * s.w + 1.0);
    }
  }
  if (std::fabs(m) < 1e-8) return 0.0;
  return g * m * s.p * s.q * a - 1;
}

// Relative height of a ray at the reference surface, signed by the fan's coordinate.
double reference_height(const ray_record& ray, bool x_fan) {
  const double x = ray.pos[0], y = ray.pos[1];
  const double ap = surface_array[reference_surface].AP;
  const double h = std::sqrt(x * x + y * y) / (std::fabs(ap) < 1e-40 ? 1.0 : ap);
  const double along = x_fan ? x : y, across = x_fan ? y : x;
  const double sign_of = std::fabs(along) < 1e-40 ? across : along;
  return sign_of < 0 ? -h : h;
}

struct fan_plan {
  const ray_fan_request* request;
  bool sine = false;
  chromatic_reference chroma;
  sine_condition sine_data;
};

// "%3d" with the ray, then real fields (a blank and eleven characters): the pupil
// coordinate, the relative height at the reference surface, the aberrations, then the
// intercepts (content 0 and 2) and the path differences (content 1 and 2: at the first
// wavelength with the chromatic difference, on axis in y with the sine condition's offence).
std::vector<layout_column> fan_columns(std::initializer_list<std::string_view> more) {
  std::vector<layout_column> columns{{"N", 3}, {"PUPIL", 12}, {"REL. HEIGHT", 12}, {"DYA", 12}, {"DXA", 12}};
  for (std::string_view name : more) columns.push_back({name, 12});
  return columns;
}
constexpr std::string_view fan_row_start = " {0,2}\\d{1,3} ";
const column_layout intercept_rows{
    "ray fan", {{0, msg_common_columns}, {0, msg_intercepts}}, fan_row_start, fan_columns({"DY", "DX", "DZ"})};
const column_layout opd_rows[2][2]{{{"ray fan with path differences",
                                     {{0, msg_common_columns}, {0, msg_opd_other}},
                                     fan_row_start,
                                     fan_columns({"OPD"})},
                                    {"ray fan with path differences, first wavelength",
                                     {{0, msg_common_columns}, {0, msg_opd_first}},
                                     fan_row_start,
                                     fan_columns({"OPD", "CHROM. OPD"})}},
                                   {{"ray fan with path differences and sine condition",
                                     {{0, msg_common_columns}, {0, msg_opd_sine_other}},
                                     fan_row_start,
                                     fan_columns({"OPD", "OSC"})},
                                    {"ray fan with path differences and sine condition, first wavelength",
                                     {{0, msg_common_columns}, {0, msg_opd_sine_first}},
                                     fan_row_start,
                                     fan_columns({"OPD", "CHROM. OPD", "OSC"})}}};
const column_layout both_rows[2][2]{{{"ray fan with intercepts and path differences",
                                      {{0, msg_common_columns}, {0, msg_intercepts}, {0, msg_opd_other}},
                                      fan_row_start,
                                      fan_columns({"DY", "DX", "DZ", "OPD"})},
                                     {"ray fan with intercepts and path differences, first wavelength",
                                      {{0, msg_common_columns}, {0, msg_intercepts}, {0, msg_opd_first}},
                                      fan_row_start,
                                      fan_columns({"DY", "DX", "DZ", "OPD", "CHROM. OPD"})}},
                                    {{"ray fan with intercepts, path differences and sine condition",
                                      {{0, msg_common_columns}, {0, msg_intercepts}, {0, msg_opd_sine_other}},
                                      fan_row_start,
                                      fan_columns({"DY", "DX", "DZ", "OPD", "OSC"})},
                                     {"ray fan with intercepts, path differences and sine condition, first wavelength",
                                      {{0, msg_common_columns}, {0, msg_intercepts}, {0, msg_opd_sine_first}},
                                      fan_row_start,
                                      fan_columns({"DY", "DX", "DZ", "OPD", "CHROM. OPD", "OSC"})}}};

void print_row(const fan_plan& plan, int number, double coordinate, ray_record& ray) {
  const ray_fan_request& r = *plan.request;
  const bool first_wavelength = current_wavelength == 0;
  sink::print_int3(number);
  print_real_field(std::fabs(coordinate) < 1e-8 ? 0.0 : coordinate);
  double h = 0;
  while (ray.error == 0 && ray.surface < reference_surface) step_ray_surface(ray);
  if (ray.error == 0) h = reference_height(ray, r.x_fan);
  while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
  // Height and two slopes, three intercepts, two path differences and the sine condition.
  if (ray.error != 0) {
    const int rest = (r.content != 1 ? 3 : 0) + (r.content != 0 ? (first_wavelength ? 2 : 1) + (plan.sine ? 1 : 0) : 0);
    print_failed_ray_fields(3 + rest, true);
    return;
  }
  ray_detail::relate_ray_to_chief_ray(ray, 1);
  double columns[9];
  int count = 0;
  const auto add = [&](double v) { columns[count++] = v; };
  double dxa = ray.result[3], dya = ray.result[4];
  double d[3] = {ray.result[0], ray.result[1], ray.result[2]};
  const bool shift = !cond_nolc && !first_wavelength;
  if (shift && std::fabs(plan.chroma.mc) > 1e-40) {
    dxa += plan.chroma.kc / plan.chroma.mc - plan.chroma.k0;
    dya += plan.chroma.lc / plan.chroma.mc - plan.chroma.l0;
  }
  if (shift)
    for (int i = 0; i < 3; ++i) d[i] += plan.chroma.c[i] - plan.chroma.c0[i];
  add(std::fabs(h) < 1e-8 ? 0.0 : h);
  add(dya);
  add(dxa);
  if (r.content != 1) {
    add(d[1]);
    add(d[0]);
    add(d[2]);
  }
  if (r.content != 0) {
    if (first_wavelength) {
      add(ray.opd);
      add(ray.chroma_path);
    } else {
      add(ray.opd + (cond_nolc ? 0.0 : chromatic_tilt(plan.chroma, ray)));
    }
    if (plan.sine) add(sine_offence(plan.sine_data, ray, dya, d[1]));
  }
  for (int i = 0; i + 1 < count; ++i) print_real_field(columns[i]);
  print_real_line(columns[count - 1]);
}

}  // namespace

int ray_fan_listing(const ray_fan_request& r) {
  const int entry_wavelength = current_wavelength;
  if (!chief_valid() || (r.content != 0 && !r.x_fan && !afocal_mode && on_axis())) {
    const int status = trace_chief_ray();
    if (status != 0) return status;
  }
  ref_sphere_missed = 0;
  const double end = !r.end_given && r.direction_is_one ? 0.0 : r.end;
  int n = r.rays;
  if (n == 0) {
    n = cond_fanr;
    if (r.x_fan && (!r.end_given || end == 0)) {
      n /= 2;
      if (n % 2 == 0) ++n;
    }
  }

  sink::msg_print(msg_title, {chief_ray.fby, chief_ray.fbx, chief_ray.fbz});
  if (current_wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", current_wavelength + 1);
  sink::print_newline();
  print_config_note();
  sink::msg_print(r.x_fan ? msg_x_fan : msg_y_fan);
  sink::print_newline();

  ray_record base{};
  base.fbx = chief_ray.fbx;
  base.fby = chief_ray.fby;
  base.fbz = chief_ray.fbz;
  base.wavelength = current_wavelength;
  base.mode = 2;
  const double fixed = r.fixed + (ray_aim_mode != 0 ? (r.x_fan ? chief_ray.fyrf : chief_ray.fxrf) : 0.0);

  fan_plan plan;
  plan.request = &r;
  plan.chroma = measure_chromatic_reference();
  const bool first_wavelength = current_wavelength == 0;
  // The columns every fan has, then those of the intercepts and of the path differences.
  if (r.content != 0 && !r.x_fan && on_axis()) {
    plan.sine = true;
    plan.sine_data = measure_sine_condition();
  }
  const int sine = plan.sine ? 1 : 0, first = first_wavelength ? 1 : 0;
  print_column_headings(r.content == 0   ? intercept_rows
                        : r.content == 1 ? opd_rows[sine][first]
                                         : both_rows[sine][first]);
  sink::print_newline();

  const double step = n < 3 ? r.start - end : (r.start - end) / (n - 1);
  for (int i = 1; i <= n; ++i) {
    // From the start by whole steps, so that a fan across the axis meets it exactly.
    const double coordinate = r.start - (i - 1) * step;
    ray_record ray = base;
    ray.fxrf = r.x_fan ? coordinate : fixed;
    ray.fyrf = r.x_fan ? fixed : coordinate;
    start_ray(ray, nullptr);
    print_row(plan, i, coordinate, ray);
  }
  if (r.fixed != 0) {
    sink::msg_print(msg_fixed);
    print_real_line(r.fixed);
  }
  if (chief_ray.wavelength != entry_wavelength || chief_ray_coordinates) trace_chief_ray();
  return r.content != 0 && ref_sphere_missed ? msg_off_reference_sphere : 0;
}
