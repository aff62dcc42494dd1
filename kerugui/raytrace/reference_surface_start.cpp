// The start of a ray whose pupil point is fixed on the reference surface (wide-angle aiming):
// a linear model predicts the aim of the backward search, which then finds the direction.
#include <cmath>
#include <vector>

#include "raytrace/ray_internal.h"

using namespace ray_detail;

namespace {

constexpr double model_step = 1e-4;

// Retry factors of the aim prediction: 1, 1.2, 0.8, 1.4, 0.6, then 1 +- 0.005 j.
std::vector<double> retry_factors() {
  std::vector<double> f = {1.0, 1.2, 0.8, 1.4, 0.6};
  for (int j = 1; j <= 39; ++j) {
    f.push_back(1.0 + 0.005 * j);
    f.push_back(1.0 - 0.005 * j);
  }
  return f;
}

// Skip links turned round for the backward traces, and put back afterwards.
class reversed_skip_links {
 public:
  reversed_skip_links() {
    build_surface_sequence();
    saved_.resize(image_surface + 1);
    for (int s = 0; s <= image_surface; ++s) saved_[s] = surface_array[s].SKP;
    for (int s = 0; s <= image_surface; ++s) surface_array[s].SKP = 0;
    for (int s = image_surface; s >= 0; --s) {
      const int k = saved_[s];
      if (k > 0 && k <= image_surface) surface_array[k].SKP = s;
    }
  }
  ~reversed_skip_links() {
    for (int s = 0; s <= image_surface; ++s) surface_array[s].SKP = saved_[s];
  }
  reversed_skip_links(const reversed_skip_links&) = delete;
  reversed_skip_links& operator=(const reversed_skip_links&) = delete;

 private:
  std::vector<std::int32_t> saved_;
};

using aim_function = int (*)(ray_record& ray, double px, double py, double& p, double& q, const double object[3]);

int aim_infinite(ray_record& ray, double px, double py, double& p, double& q, const double*) {
  return aim_back_infinite_object(ray, px, py, p, q);
}

int aim_finite(ray_record& ray, double px, double py, double& p, double& q, const double* object) {
  return aim_back_finite_object(ray, object[0], object[1], object[2], px, py, p, q);
}

ray_record probe_copy(const ray_record& ray, double px, double py) {
  ray_record probe = ray;
  probe.mode = 8;
  probe.fxrf = px;
  probe.fyrf = py;
  common_start(probe);
  return probe;
}

// Aims the ray through the model (rebuilt when its key changed); false with the ray's error
// set when no aim could be found.
bool aim_through_model(ray_record& ray, const double key[3], aim_function aim, const double object[3]) {
  const bool stale = chief_ray_busy || aim_model_stale || key[0] != aim_model_key[0] || key[1] != aim_model_key[1] ||
                     key[2] != aim_model_key[2];
  if (stale) {
    for (int i = 0; i < 3; ++i) aim_model_key[i] = key[i];
    ray_record centre = probe_copy(ray, 0.0, 0.0);
    centre.mode = ray.mode;
    double p = 0.0, q = 0.0;
    if (aim(centre, 0.0, 0.0, p, q, object) != 0 || centre.error != 0) {
      aim_model_stale = 1;
      ray.error = centre.error != 0 ? centre.error : ray_missed;
      return false;
    }
    aim_model_stale = 0;
    aim_scale[4] = p;
    aim_scale[5] = q;
    ray_record px = probe_copy(ray, model_step, 0.0);
    double ax = p, ay = q;
    const bool x_ok = aim(px, model_step, 0.0, ax, ay, object) == 0 && px.error == 0;
    aim_scale[0] = x_ok ? (ax - p) / model_step : 1.0;
    aim_scale[3] = x_ok ? (ay - q) / model_step : 0.0;
    ray_record py = probe_copy(ray, 0.0, model_step);
    double bx = p, by = q;
    const bool y_ok = aim(py, 0.0, model_step, bx, by, object) == 0 && py.error == 0;
    aim_scale[1] = y_ok ? (by - q) / model_step : 1.0;
    aim_scale[2] = y_ok ? (bx - p) / model_step : 0.0;
    for (int i = 0; i < 2; ++i)
      if (std::fabs(aim_scale[i]) < 1e-40) aim_scale[i] = 1.0;
    for (int i = 2; i < 4; ++i)
      if (std::fabs(aim_scale[i]) < 1e-40) aim_scale[i] = 0.0;
    if (ray.fxrf == 0.0 && ray.fyrf == 0.0) {
      const ray_record requested = ray;
      ray = centre;
      ray.mode = requested.mode;
      ray.fxrf = requested.fxrf;
      ray.fyrf = requested.fyrf;
      return true;
    }
  }
  static const std::vector<double> factors = retry_factors();
  const double fx = ray.fxrf, fy = ray.fyrf;
  for (double f : factors) {
    ray.error = 0;
    double p = f * (aim_scale[0] * fx + aim_scale[2] * fy) + aim_scale[4];
    double q = f * (aim_scale[1] * fy + aim_scale[3] * fx) + aim_scale[5];
    if (aim(ray, fx, fy, p, q, object) == 0 && ray.error == 0) return true;
  }
  if (ray.error == 0) ray.error = ray_missed;
  return false;
}

// Back to a ray at the object side of surface 1, before its first step.
void restart_state(ray_record& ray) {
  const surface_record& object = surface_array[0];
  ray.reversed = 0;
  ray.surface = 0;
  ray.index_in = ray.index_prev = object.index_after;
  ray.medium_in = ray.medium_prev = medium_after(object);
  ray.opl = ray.chroma_path = ray.segment = 0.0;
}

void effective_pupil(ray_record& ray, double px, double py) {
  ray.result[0] = px;
  ray.result[3] = py;
  if (wide_angle_mode == 2) {
    ray.fxrf = px;
    ray.fyrf = py;
  }
}

void finish_differential_pupil(ray_record& ray) {
  if (ray.mode == 0 || ray.mode == 6) {
    ray.pupil_eff[0] = ray.pupil_req[0];
    ray.pupil_eff[1] = ray.pupil_req[1];
  }
}

}  // namespace

void build_surface_sequence() {
  surface_sequence.clear();
  if (surface_array == nullptr) return;
  int s = 0;
  surface_sequence.push_back(0);
  while (s < image_surface) {
    int next = s + 1;
    while (surface_array[next].SKP > next && surface_array[next].SKP <= image_surface) next = surface_array[next].SKP;
    surface_sequence.push_back(static_cast<std::int16_t>(next));
    s = next;
  }
  surface_sequence.push_back(-1);
}

namespace ray_detail {

void aim_reference_infinite(ray_record& ray) {
  const double th = surface_array[0].TH;
  const double ax = field_angle * ray.fbx, ay = field_angle * ray.fby;
  constexpr double right = 1.5707963267948966;
  const double x0 = std::fabs(ax) >= right ? 0.0 : -std::tan(ax) * th;
  const double y0 = std::fabs(ay) >= right ? 0.0 : -std::tan(ay) * th;
  object_point_sag = sag_normal{x0, y0, 0.0, {0.0, 0.0, 1.0}, 0};
  inv_object_distance = 1.0 / th;
  double dir[3];
  angles_to_direction(ax, ay, dir[0], dir[1], dir[2]);
  for (int i = 0; i < 3; ++i) wide_angle_direction[i] = dir[i];
  bool ok = false;
  {
    const reversed_skip_links links;
    ok = aim_through_model(ray, dir, aim_infinite, nullptr);
  }
  if (ok) {
    restart_state(ray);
    for (int i = 0; i < 3; ++i) ray.dir[i] = dir[i];
    const double t = -(ray.pos[0] * dir[0] + ray.pos[1] * dir[1] + ray.pos[2] * dir[2]);
    for (int i = 0; i < 3; ++i) ray.pos[i] += t * dir[i];
  }
  if (ray.mode == 3) ray.result[0] = ray.result[1] = ray.result[2] = 0.0;
  if (ok && (ray.mode == 0 || ray.mode == 6 || ray.mode == 7)) {
    double px = ray.fxrf, py = ray.fyrf;
    const double m = ray.dir[2];
    if (std::fabs(m) >= 1e-40 && entrance_beam_radius != 0.0) {
      const double t = -ray.pos[2] / m;
      const double field = object_height != 0.0 ? chief_ray_entry_height * th / (m * object_height) : 0.0;
      px = (ray.pos[0] + ray.dir[0] * t + ray.dir[0] * field) / entrance_beam_radius;
      py = (ray.pos[1] + ray.dir[1] * t + ray.dir[1] * field) / entrance_beam_radius;
    }
    effective_pupil(ray, px, py);
  }
  finish_differential_pupil(ray);
}

void aim_reference_finite(ray_record& ray, double x0, double y0, double z0, double d) {
  const double key[3] = {ray.fbx, ray.fby, ray.fbz};
  const double object[3] = {x0, y0, z0};
  bool ok = false;
  {
    const reversed_skip_links links;
    ok = aim_through_model(ray, key, aim_finite, object);
  }
  if (!ok) {
    finish_differential_pupil(ray);
    return;
  }
  const double m = ray.dir[2];
  const double t = std::fabs(m) >= 1e-40 ? -ray.pos[2] / m : 0.0;
  const double x1 = ray.pos[0] + ray.dir[0] * t, y1 = ray.pos[1] + ray.dir[1] * t;
  restart_state(ray);
  const double th = surface_array[0].TH;
  const double sx = (x1 - x0) / d, sy = (y1 - y0) / d;
  double mm = 1.0 / std::sqrt(1.0 + sx * sx + sy * sy);
  ray.dir[0] = sx * mm;
  ray.dir[1] = sy * mm;
  ray.pos[0] = x1;
  ray.pos[1] = y1;
  ray.pos[2] = 0.0;
  set_relative_path(ray, x0, y0, d, x1, y1);
  if ((d >= 0.0 && th < 0.0) || (d < 0.0 && th > 0.0)) {
    mm = -mm;
    ray.segment = -ray.segment;
  }
  ray.dir[2] = mm;
  set_start_path(ray);
  if (ray.mode == 0 || ray.mode == 6 || ray.mode == 7) {
    const double px =
        entrance_beam_radius != 0.0 ? (x1 - chief_ray_entry_height * ray.fbx) / entrance_beam_radius : ray.fxrf;
    const double py =
        entrance_beam_radius != 0.0 ? (y1 - chief_ray_entry_height * ray.fby) / entrance_beam_radius : ray.fyrf;
    effective_pupil(ray, px, py);
    const bool large = std::fabs(entrance_beam_radius) >= 0.1 * std::fabs(th) && !cond_epxy;
    if (wide_angle_mode == 2 && ray.mode == 7 && large) {
      double cx = ray.fxrf, cy = ray.fyrf;
      pupil_cone_position(ray, x0, y0, d, cx, cy);
      ray.pupil_eff[0] = ray.fxrf = cx;
      ray.pupil_eff[1] = ray.fyrf = cy;
    }
  }
  finish_differential_pupil(ray);
}

}  // namespace ray_detail
