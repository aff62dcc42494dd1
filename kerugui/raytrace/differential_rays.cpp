// Finite differences of neighbouring real rays: the image Jacobian with respect to the
// pupil coordinates, the differential foci and, for the chief ray, the field derivatives.
#include <algorithm>
#include <cmath>

#include "raytrace/ray_internal.h"

namespace {

constexpr double field_step_limit = 0.01;

struct neighbour {
  double pos[3];
  double dir[3];
  double result[6];
  bool ok;
};

// The representable step of size 1e-6 away from v, on the side of sign_source.
double pupil_step(double v, double sign_source) {
  const double s = sign_source < 0.0 ? -1e-6 : 1e-6;
  return (v + s) - v;
}

ray_record copy_start(const ray_record& ray) {
  ray_record n = ray;
  n.error = 0;
  return n;
}

neighbour trace_neighbour(const ray_record& ray, double fbx, double fby, double px, double py) {
  ray_record n = copy_start(ray);
  n.fbx = fbx;
  n.fby = fby;
  n.fxrf = px;
  n.fyrf = py;
  start_ray(n, nullptr);
  if (chief_ray_busy) std::copy(ray.chief_flags, ray.chief_flags + 3, n.chief_flags);
  while (n.error == 0 && n.surface < image_surface) step_ray_surface(n);
  neighbour out{};
  std::copy(n.pos, n.pos + 3, out.pos);
  std::copy(n.dir, n.dir + 3, out.dir);
  std::copy(n.result, n.result + 6, out.result);
  out.ok = n.error == 0 && n.surface == ray.surface;
  return out;
}

// Equivalent entrance-pupil coordinates of a ray started at (px, py) (wide-angle aiming).
void started_pupil(const ray_record& ray, double px, double py, double& a1, double& a4) {
  ray_record n = copy_start(ray);
  n.fxrf = px;
  n.fyrf = py;
  start_ray(n, nullptr);
  a1 = n.result[0];
  a4 = n.result[3];
}

}  // namespace

namespace ray_detail {

// A neighbour that fails is traced on the other side of the ray; when both sides fail its
// differences are not used and the results they feed are left at 0.
void evaluate_differential_rays(ray_record& ray, int) {
  const bool traced_differentials = trace_differentials;
  const bool w = wide_angle_mode && aiming_model_valid && reference_surface >= 2;
  const double req_x = ray.pupil_req[0], req_y = ray.pupil_req[1];
  const double sx0 = pupil_step(ray.fxrf, std::fabs(req_x) < 1e-40 ? ray.fbx : req_x);
  const double sy0 = pupil_step(ray.fyrf, std::fabs(req_y) < 1e-40 ? ray.fby : req_y);
  const double base_x = w ? req_x : ray.fxrf, base_y = w ? req_y : ray.fyrf;
  double a1 = 0.0, a4 = 0.0;
  if (w) started_pupil(ray, req_x, req_y, a1, a4);

  double sx = sx0, sy = sy0;
  neighbour xr = trace_neighbour(ray, ray.fbx, ray.fby, base_x + sx, base_y);
  if (!xr.ok) {
    sx = -sx;
    xr = trace_neighbour(ray, ray.fbx, ray.fby, base_x + sx, base_y);
  }
  neighbour yr = trace_neighbour(ray, ray.fbx, ray.fby, base_x, base_y + sy);
  if (!yr.ok) {
    sy = -sy;
    yr = trace_neighbour(ray, ray.fbx, ray.fby, base_x, base_y + sy);
  }
  double ux = xr.ok ? 1.0 / sx : 0.0, uy = yr.ok ? 1.0 / sy : 0.0;
  if (w) {
    if (xr.ok && std::fabs(xr.result[0] - a1) >= 1e-40) ux = 1.0 / (xr.result[0] - a1);
    if (yr.ok && std::fabs(yr.result[3] - a4) >= 1e-40) uy = 1.0 / (yr.result[3] - a4);
  }
  const double x = ray.pos[0], y = ray.pos[1], z = ray.pos[2];
  const double k = ray.dir[0], l = ray.dir[1], m = ray.dir[2];
  double r[6] = {(xr.pos[0] - x) * ux, (xr.pos[1] - y) * ux, (yr.pos[0] - x) * uy, (yr.pos[1] - y) * uy, 0.0, 0.0};
  if (std::fabs(m) > 1e-40) {
    const double tx = k / m;
    const double hx = (xr.dir[2] * tx - xr.dir[0]) / m;
    if (xr.ok && std::fabs(hx) > 1e-40) r[4] = ((xr.pos[0] - x) - tx * (xr.pos[2] - z)) / hx;
    const double ty = l / m;
    const double hy = (yr.dir[2] * ty - yr.dir[1]) / m;
    if (yr.ok && std::fabs(hy) > 1e-40) r[5] = ((yr.pos[1] - y) - ty * (yr.pos[2] - z)) / hy;
  }
  if (afocal_mode) {
    const double c = surface_array[image_surface - 1].TH + z;
    for (int i = 4; i < 6; ++i)
      if (std::fabs(r[i] + c) > 1e-40) r[i] = 1000.0 / ((r[i] + c) * lens_unit_mm);
  }
  std::copy(r, r + 6, ray.result);

  if (ray.mode == 6) {
    double* d = differential_ray_data;
    d[0] = r[0];
    d[1] = r[1];
    d[2] = (xr.pos[2] - z) * ux;
    for (int i = 0; i < 3; ++i) d[3 + i] = (xr.dir[i] - ray.dir[i]) * ux;
    d[6] = r[2];
    d[7] = r[3];
    d[8] = (yr.pos[2] - z) * uy;
    for (int i = 0; i < 3; ++i) d[9 + i] = (yr.dir[i] - ray.dir[i]) * uy;

    const double object_th = surface_array[0].TH;
    const bool f = w && m > 0.0;
    const bool w_field = w && !f;
    const bool infinite = object_th >= 1e8;
    const double fbx = ray.fbx, fby = ray.fby;
    double field_x = fbx, field_y = fby;
    double pupil_x = w ? req_x : ray.fxrf, pupil_y = w ? req_y : ray.fyrf;
    if (f) {
      aiming_model_valid = 0;
      if (infinite && object_height != 0.0) {
        field_x = -object_th * std::tan(fbx * field_angle) / object_height;
        field_y = -object_th * std::tan(fby * field_angle) / object_height;
      }
      pupil_x = a1;
      pupil_y = a4;
    }
    // The field step grows while the neighbour's direction does not yet differ measurably,
    // but never beyond a small fraction of the field.
    const auto field_neighbour = [&](bool along_x, double& step) {
      const double base = along_x ? field_x : field_y;
      step = pupil_step(base, base);
      neighbour n{};
      for (int tries = 0; tries < 31; ++tries) {
        n = along_x ? trace_neighbour(ray, field_x + step, field_y, pupil_x, pupil_y)
                    : trace_neighbour(ray, field_x, field_y + step, pupil_x, pupil_y);
        if (!n.ok) {
          step = -step;
          n = along_x ? trace_neighbour(ray, field_x + step, field_y, pupil_x, pupil_y)
                      : trace_neighbour(ray, field_x, field_y + step, pupil_x, pupil_y);
          if (!n.ok) return n;
        }
        const double c = std::clamp(n.dir[0] * k + n.dir[1] * l + n.dir[2] * m, -1.0, 1.0);
        if (std::acos(c) >= 1e-7 || std::fabs(step * 10.0) > field_step_limit) return n;
        step = ((base + step * 10.0) - base);
      }
      return n;
    };
    double fx = 0.0, fy = 0.0;
    const neighbour xf = field_neighbour(true, fx);
    const neighbour yf = field_neighbour(false, fy);
    double gx = xf.ok ? 1.0 / fx : 0.0, gy = yf.ok ? 1.0 / fy : 0.0;
    if (w_field && infinite) {
      const double kk = field_angle < 1e-40 ? 1.0 : 1.0 / std::tan(field_angle);
      const double ex = kk * (std::tan(field_angle * (fx + field_x)) - std::tan(field_angle * field_x));
      const double ey = kk * (std::tan(field_angle * (fy + field_y)) - std::tan(field_angle * field_y));
      gx = xf.ok && std::fabs(ex) >= 1e-40 ? 1.0 / ex : 0.0;
      gy = yf.ok && std::fabs(ey) >= 1e-40 ? 1.0 / ey : 0.0;
    }
    for (int i = 0; i < 3; ++i) {
      d[12 + i] = (xf.pos[i] - ray.pos[i]) * gx;
      d[15 + i] = (xf.dir[i] - ray.dir[i]) * gx;
      d[18 + i] = (yf.pos[i] - ray.pos[i]) * gy;
      d[21 + i] = (yf.dir[i] - ray.dir[i]) * gy;
    }
    if (f) aiming_model_valid = 1;
  }
  trace_differentials = traced_differentials;
}

}  // namespace ray_detail
