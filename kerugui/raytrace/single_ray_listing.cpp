// One exact ray from given field and pupil coordinates, listed surface by surface. The ray
// is aimed at the paraxial entrance pupil as in ray-aim mode 0 whatever the lens's mode, so
// that the coordinates typed mean the same pupil point on every lens.
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/ray_commands.h"
#include "raytrace/ray_internal.h"
#include "raytrace/ray_trace.h"
#include "raytrace/surface_geometry.h"

namespace {

constexpr double degrees = 57.29577951308232;
constexpr int pref_ray_headings = 65;
constexpr int msg_global = -3216, msg_local = -3215, msg_final = -3214;
constexpr int msg_start_global = -3241, msg_start_local = -3242, msg_start_final = -3243;
constexpr int msg_columns_number_normals = -3220, msg_columns_number = -3221;
constexpr int msg_columns_normals = -3194, msg_columns = -3195;

// Aims the start of the ray at the paraxial entrance pupil and puts the start's setting back.
class entrance_pupil_aiming {
 public:
  entrance_pupil_aiming() : saved_(entrance_pupil_start) { entrance_pupil_start = 1; }
  ~entrance_pupil_aiming() { entrance_pupil_start = saved_; }
  entrance_pupil_aiming(const entrance_pupil_aiming&) = delete;
  entrance_pupil_aiming& operator=(const entrance_pupil_aiming&) = delete;

 private:
  byte_t saved_;
};

// "%3d   " with the surface, then real fields (a blank and eleven characters): the point,
// the slope angles, the segment and, with the number column, the surface again; with
// normals a second line starting with six blanks gives the direction cosines, the angles of
// incidence and refraction and the optical path in the same columns.
constexpr std::string_view ray_row_start = "( {0,2}\\d{1,3}   | {7})";
const column_layout plain_rows{
    "single ray",
    {{0, msg_columns}},
    ray_row_start,
    {{"SRF", 6}, {"Y", 12}, {"X", 12}, {"Z", 12}, {"Y ANGLE", 12}, {"X ANGLE", 12}, {"SEGMENT", 12}}};
const column_layout number_rows{
    "single ray with surface numbers",
    {{0, msg_columns_number}},
    ray_row_start,
    {{"SRF", 6}, {"Y", 12}, {"X", 12}, {"Z", 12}, {"Y ANGLE", 12}, {"X ANGLE", 12}, {"SEGMENT", 12}, {"SURF", 12}}};
const column_layout normal_rows{
    "single ray with normals",
    {{0, msg_columns_normals}},
    ray_row_start,
    {{"SRF", 6}, {"Y, L", 12}, {"X, K", 12}, {"Z, M", 12}, {"Y ANG, INC", 12}, {"X ANG, REF", 12}, {"SEG, OPL", 12}}};
const column_layout number_normal_rows{"single ray with surface numbers and normals",
                                       {{0, msg_columns_number_normals}},
                                       ray_row_start,
                                       {{"SRF", 6},
                                        {"Y, L", 12},
                                        {"X, K", 12},
                                        {"Z, M", 12},
                                        {"Y ANG, INC", 12},
                                        {"X ANG, REF", 12},
                                        {"SEG, OPL", 12},
                                        {"SURF", 12}}};

void to_output_frame(const single_ray_request& r, int surface, double v[3], bool point) {
  if (r.global) surface_to_surface_frame(v, surface, global_coord_surface, point);
}

void print_point_line(const single_ray_request& r, int number, const double p[3], const double d[3], double segment) {
  sink::print_formatted("%3d   ", number);
  print_real_field(p[1]);
  print_real_field(p[0]);
  print_real_field(p[2]);
  print_real_field(slope_angle(d[1], d[2]) * degrees);
  print_real_field(slope_angle(d[0], d[2]) * degrees);
  if (r.number_column) {
    print_real_field(segment);
    print_real_line(number);
  } else {
    print_real_line(segment);
  }
}

double length3(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Angle in degrees between a direction and a unit normal, from the length of their cross
// product (90 beyond 1), negated when they point apart.
double cross_angle(const double d[3], const double n[3]) {
  const double c[3] = {d[1] * n[2] - d[2] * n[1], d[2] * n[0] - d[0] * n[2], d[0] * n[1] - d[1] * n[0]};
  const double s = length3(c);
  const double angle = s > 1 ? 90.0 : std::asin(s) * degrees;
  return d[0] * n[0] + d[1] * n[1] + d[2] * n[2] < 0 ? -angle : angle;
}

void print_direction_line(const double d[3], double incidence, double refraction, double last) {
  sink::print_blanks(6);
  print_real_field(d[1]);
  print_real_field(d[0]);
  print_real_field(d[2]);
  print_real_field(incidence);
  print_real_field(refraction);
  print_real_line(last);
}

void print_headings(const single_ray_request& r) {
  if (!pref_bool(pref_ray_headings)) return;
  if (r.global) sink::msg_print(r.from_start_point ? msg_start_global : msg_global, {global_coord_surface});
  else sink::msg_print(r.from_start_point ? msg_start_local : msg_local);
  if (r.wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", r.wavelength + 1);
  sink::print_newline();
  print_config_note();
  print_column_headings(r.number_column ? (r.normals ? number_normal_rows : number_rows)
                                        : (r.normals ? normal_rows : plain_rows));
  sink::print_newline();
}

void print_object_lines(const single_ray_request& r, const ray_record& ray) {
  double p[3] = {object_point_sag.x, object_point_sag.y, object_point_sag.sag};
  double d[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
  // A start point from an object at infinity lies in the plane of surface 1's vertex.
  const bool first_plane = r.from_start_point && std::fabs(surface_array[0].TH) > infinite_object;
  const int frame = first_plane ? 1 : 0;
  to_output_frame(r, frame, p, true);
  to_output_frame(r, frame, d, false);
  print_point_line(r, 0, p, d, 0.0);
  if (r.normals) {
    const double angle = cross_angle(ray.dir, object_point_sag.normal);
    print_direction_line(d, angle, angle, 0.0);
  }
  if (ray.index_in && ray.index_in[0] == 1.0) sink::print_newline();
}

void print_surface_lines(const single_ray_request& r, ray_record& ray) {
  int number = ray.surface;
  if (ray.msg_surface_offset > 0) {
    if (!cond_gprt) return;
    number += ray.msg_surface_offset;
  } else if (ray.surface > 1 && ray.index_prev && ray.index_prev[0] == 1.0) {
    const surface_record& s = surface_array[ray.surface];
    if (s.group_kind == 0 || s.group_role == 1) sink::print_newline();
  }
  double p[3] = {ray.pos[0], ray.pos[1], ray.pos[2]};
  double d[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
  to_output_frame(r, ray.surface, p, true);
  to_output_frame(r, ray.surface, d, false);
  print_point_line(r, number, p, d, ray.segment);
  if (!r.normals) return;
  double n[3] = {ray.normal[0], ray.normal[1], ray.normal[2]};
  double cos_in = ray.cos_incidence;
  if (ray.normal_len2 > 0 && ray.normal_len2 != 1) {
    const double scale = 1 / std::sqrt(ray.normal_len2);
    for (double& c : n) c *= scale;
    cos_in *= scale;
  }
  double incidence = std::fabs(cos_in) > 1 ? 0.0 : std::acos(std::fabs(cos_in)) * degrees;
  double refraction = cross_angle(ray.dir, n);
  if (ray.dir[0] * n[0] + ray.dir[1] * n[1] + ray.dir[2] * n[2] < 0) {
    incidence = -incidence;
    refraction = -std::fabs(refraction);
  } else {
    refraction = std::fabs(refraction);
  }
  to_output_frame(r, ray.surface, d, false);
  print_direction_line(d, incidence, refraction, ray.opl);
}

}  // namespace

int single_ray_listing(const single_ray_request& r) {
  int first = r.first, last = r.last;
  if (first != 0) {
    if (last < first) last = first;
  } else if (last == 0) {
    first = last = image_surface;
  }
  if (r.global) update_global_coordinates(0);
  print_headings(r);

  ray_record ray{};
  ray.wavelength = r.wavelength;
  ray.mode = 1;
  ray.error = 0;
  if (r.from_start_point) {
    ray.fbx = r.start[0];
    ray.fby = r.start[1];
    ray.fbz = r.start[2];
    ray.fxrf = r.direction[0];
    ray.fyrf = r.direction[1];
    ray.start_m = r.direction[2];
    start_ray_explicit(ray);
  } else {
    ray.fbx = r.fbx;
    ray.fby = r.fby;
    ray.fbz = r.fbz;
    ray.fxrf = r.fxrf;
    ray.fyrf = r.fyrf;
    const entrance_pupil_aiming aiming;
    start_ray(ray, &chief_ray);
  }
  if (ray.error == 0 && first == 0) print_object_lines(r, ray);
  while (ray.error == 0 && ray.surface < last) {
    step_ray_surface(ray);
    if (ray.error != 0) break;
    if (ray.surface >= first) print_surface_lines(r, ray);
  }
  // The listing ends where the ray failed, with the reason. The tracer's own mode-1 report
  // stays off, because the batch trace and the pupil-edge search trace mode-1 rays that are
  // meant to fail.
  if (ray.error != 0 && !ray_errors_quiet) {
    sink::msg_print(ray.error, {ray_detail::reported_surface(ray)});
    sink::print_newline();
  }
  if (ray.error == 0 && ray.surface >= last) {
    if (pref_bool(pref_ray_headings)) {
      sink::msg_print(r.from_start_point ? msg_start_final : msg_final);
      sink::print_blanks(6);
    }
    if (r.from_start_point) {
      // Where the ray ended, in the frame its last line was listed in.
      double p[3] = {ray.pos[0], ray.pos[1], ray.pos[2]};
      double d[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
      to_output_frame(r, ray.surface, p, true);
      to_output_frame(r, ray.surface, d, false);
      print_real_field(p[1]);
      print_real_field(p[0]);
      print_real_field(p[2]);
      print_real_field(d[1]);
      print_real_field(d[0]);
      print_real_line(d[2]);
    } else {
      print_real_field(r.fby);
      print_real_field(r.fbx);
      print_real_field(r.fbz);
      print_real_field(r.fyrf);
      print_real_line(r.fxrf);
    }
  }
  return 0;
}
