#include "raytrace/beam_rays.h"

#include <cmath>

#include "raytrace/ray_internal.h"

using ray_detail::index_at;

beam_ray_launch beam_launch;

namespace {

constexpr double tiny = 1e-40;

void normalise(double v[3]) {
  const double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (s != 1.0 && s > 0.0) {
    const double f = 1.0 / std::sqrt(s);
    for (int i = 0; i < 3; ++i) v[i] *= f;
  }
}

void rotate_into(const double frame[9], const double v[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = frame[3 * r] * v[0] + frame[3 * r + 1] * v[1] + frame[3 * r + 2] * v[2];
}

// The frame is orthonormal: local to global is its transpose.
void rotate_out_of(const double frame[9], const double v[3], double out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = frame[c] * v[0] + frame[3 + c] * v[1] + frame[6 + c] * v[2];
}

double object_index(const ray_record& ray) { return index_at(surface_array[0].index_after, ray.wavelength); }

// The ray copies the chief ray's wavelength, field and aimed pupil point.
void common_fields(ray_record& ray) {
  ray.mode = 8;
  ray.wavelength = chief_ray.wavelength;
  ray.fbx = chief_ray.fbx;
  ray.fby = chief_ray.fby;
  ray.fbz = chief_ray.fbz;
  ray.fxrf = chief_ray.fxrf;
  ray.fyrf = chief_ray.fyrf;
}

int launch_copy(ray_record& ray) {
  // Started as the chief ray itself was, so that the copy follows it exactly.
  ray.mode = 0;
  start_ray(ray, nullptr);
  ray.mode = 8;
  double x = chief_ray.fbx * object_height, y = chief_ray.fby * object_height, z = chief_ray.fbz * object_height;
  ray_record probe = ray;
  if (!ray_detail::place_object_point(probe, x, y, z)) {
    ray.error = ray_off_object_surface;
    return ray_off_object_surface;
  }
  beam_ray_launch& l = beam_launch;
  l.point[0] = x, l.point[1] = y, l.point[2] = z;
  normalise(ray.dir);
  for (int i = 0; i < 3; ++i) l.direction[i] = ray.dir[i];
  beam_frame(l.direction[0], l.direction[1], l.direction[2], tiny * tiny, l.frame);
  return 0;
}

int launch_neighbour(ray_record& ray, int kind) {
  beam_ray_launch& l = beam_launch;
  if (!ray_detail::common_start(ray)) return ray.error;
  const double th = surface_array[0].TH;
  const double n_obj = object_index(ray);
  double start[3] = {l.point[0], l.point[1], l.point[2]};
  double dir[3] = {l.direction[0], l.direction[1], l.direction[2]};
  const int axis = std::abs(kind);
  const double sign = kind > 0 ? 1.0 : -1.0;
  if (axis <= 2) {
    if (kind == 1) l.position_step = (std::fabs(ebr_setting * 1e-6) + 1.0) - 1.0;
    double local[3] = {0, 0, 0}, offset[3];
    local[axis - 1] = sign * l.position_step;
    rotate_out_of(l.frame, local, offset);
    for (int i = 0; i < 3; ++i) start[i] += offset[i];
  } else {
    const double h = th - l.point[2];
    double g = std::fabs(h) <= tiny ? 0.0 : (std::fabs(l.position_step / h) + 1.0) - 1.0;
    double cs = 1.0 / std::sqrt(g * g + 1.0);
    if (std::fabs(g) < tiny) g = 1e-5, cs = 0.99999999995;
    double local[3] = {0, 0, cs};
    local[axis - 3] = sign * g * cs;
    if (kind == 3) l.angle_step = (g * n_obj + 1.0) - 1.0;
    rotate_out_of(l.frame, local, dir);
    normalise(dir);
  }
  const double dz = th - start[2];
  if (dz == 0.0) {
    ray.surface = 1;
    ray.error = ray_missed;
    return ray_missed;
  }
  for (int i = 0; i < 3; ++i) ray.dir[i] = dir[i];
  ray.pos[0] = start[0] + dir[0] * dz / dir[2];
  ray.pos[1] = start[1] + dir[1] * dz / dir[2];
  ray.pos[2] = 0.0;
  ray_detail::set_relative_path(ray, start[0], start[1], dz, ray.pos[0], ray.pos[1]);
  if ((dz >= 0.0 && th < 0.0) || (dz < 0.0 && th > 0.0)) ray.segment = -ray.segment;
  ray_detail::set_start_path(ray);
  return 0;
}

}  // namespace

void beam_frame(double a, double b, double c, double threshold, double frame[9]) {
  if (a * a + c * c < threshold) {
    const double up = b > 0.0 ? 1.0 : -1.0;
    const double f[9] = {1, 0, 0, 0, 0, -up, 0, up, 0};
    for (int i = 0; i < 9; ++i) frame[i] = f[i];
    return;
  }
  const double s = 1.0 / std::sqrt(a * a + c * c);
  const double flip = c < 0.0 ? -1.0 : 1.0;
  const double f[9] = {flip * c * s, 0.0, -flip * a * s, -flip * a * b * s, flip / s, -flip * b * c * s, a, b, c};
  for (int i = 0; i < 9; ++i) frame[i] = f[i];
}

int launch_beam_ray(ray_record& ray, int kind) {
  common_fields(ray);
  return kind == 0 ? launch_copy(ray) : launch_neighbour(ray, kind);
}

void beam_transfer_matrix(int frame_kind, double index, ray_record& chief, const ray_record* const rays[8],
                          transfer_matrix_4& out) {
  double frame[9];
  if (frame_kind == 1) {
    beam_frame(chief.dir[0], chief.dir[1], chief.dir[2], tiny, frame);
  } else {
    if (chief.normal_len2 != 1.0 && chief.normal_len2 > 0.0) {
      const double f = 1.0 / std::sqrt(chief.normal_len2);
      for (int i = 0; i < 3; ++i) chief.normal[i] *= f;
      chief.cos_incidence *= f;
      chief.normal_len2 = 1.0;
    }
    beam_frame(chief.normal[0], chief.normal[1], chief.normal[2], tiny, frame);
  }
  double local[3];
  rotate_into(frame, chief.dir, local);
  normalise(local);
  if (std::fabs(local[2]) < tiny) chief.error = 1;
  const auto slopes = [&frame](const double dir[3], double& sx, double& sy) {
    double d[3];
    rotate_into(frame, dir, d);
    normalise(d);
    if (std::fabs(d[2]) < tiny) {
      sx = sy = 0.0;
    } else {
      sx = d[0] / d[2];
      sy = d[1] / d[2];
    }
  };
  for (int k = 0; k < 4; ++k) {
    const ray_record& plus = *rays[k];
    const ray_record& minus = *rays[k + 4];
    const double e = k < 2 ? beam_launch.position_step : beam_launch.angle_step;
    double dp[3], dm[3], lp[3], lm[3];
    for (int i = 0; i < 3; ++i) {
      dp[i] = plus.pos[i] - chief.pos[i];
      dm[i] = minus.pos[i] - chief.pos[i];
    }
    rotate_into(frame, dp, lp);
    rotate_into(frame, dm, lm);
    out[0][k] = (lp[0] - lm[0]) * 0.5 / e;
    out[1][k] = (lp[1] - lm[1]) * 0.5 / e;
    double px, py, mx, my;
    slopes(plus.dir, px, py);
    slopes(minus.dir, mx, my);
    out[2][k] = (px - mx) * (index / 2.0) / e;
    out[3][k] = (py - my) * (index / 2.0) / e;
  }
  for (auto& row : out)
    for (double& v : row)
      if (std::fabs(v) < 1e-10) v = 0.0;
}
