// Aiming a ray at a point of the reference surface: Newton steps on the pupil coordinates
// with the image Jacobian of the differential rays, the trace cut at the reference surface.
#include <cmath>

#include "raytrace/ray_internal.h"

double aim_scale[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
double aim_model_key[3];
std::int32_t aim_model_stale = 1;
double wide_angle_direction[3] = {0.0, 0.0, 1.0};

void reset_ray_aiming() {
  aiming_model_valid = 1;
  aim_model_stale = 1;
  aim_scale[0] = aim_scale[1] = 1.0;
  aim_scale[2] = aim_scale[3] = 0.0;
}

namespace {

enum class search_end { converged, trace_failed, exhausted, singular };

constexpr int newton_limit = 31;
constexpr double target_tolerance = 1e-8;

search_end newton_attempt(ray_record& ray, double tx, double ty, const ray_record* ref) {
  for (int step = 0;; ++step) {
    trace_ray(ray);
    if (ray.error != 0) return search_end::trace_failed;
    const double dx = tx - ray.pos[0], dy = ty - ray.pos[1];
    if (std::fabs(dy) < target_tolerance && std::fabs(dx) < target_tolerance) {
      if (ref != nullptr) ray_detail::apply_surface_interaction(surface_array[ray_detail::reported_surface(ray)], ray);
      return search_end::converged;
    }
    if (step == newton_limit) return search_end::exhausted;
    const double* j = ray.result;
    const double det = j[0] * j[3] - j[2] * j[1];
    if (std::fabs(det) < 1e-40) return search_end::singular;
    ray.fyrf += (j[0] * dy - j[1] * dx) / det;
    ray.fxrf += (j[3] * dx - j[2] * dy) / det;
  }
}

// The Newton search with the trace cut at the reference surface; true when the ray was
// aimed and traced on to the image.
bool newton_search(ray_record& ray, double px0, double py0, double tx, double ty, const ray_record* ref) {
  ray.fxrf = px0;
  ray.fyrf = py0;
  const int attempts = std::fabs(px0) > 1e-40 || std::fabs(py0) > 1e-40 ? 2 : 1;
  const int saved_image = image_surface;
  surface_record& rs = surface_array[reference_surface];
  const double saved_th = rs.TH;
  image_surface = reference_surface;
  rs.TH = 0.0;
  search_end end = search_end::trace_failed;
  for (int a = 0; a < attempts; ++a) {
    end = newton_attempt(ray, tx, ty, ref);
    if (end == search_end::converged || end == search_end::singular) break;
    if (a + 1 < attempts) {
      ray.fxrf = ray.fyrf = 0.0;
      ray.error = 0;
    }
  }
  image_surface = saved_image;
  rs.TH = saved_th;
  // A singular Jacobian leaves the ray unaimed: it is a failure like the exhausted search.
  if (end == search_end::exhausted || end == search_end::singular) ray.error = ray_aim_failed;
  if (ray.error != 0) return false;
  ray_record copy = ray;
  if (ref == nullptr) ray_detail::apply_surface_interaction(surface_array[ray_detail::reported_surface(copy)], copy);
  while (copy.error == 0 && copy.surface < image_surface) step_ray_surface(copy);
  ray.error = copy.error;
  return ray.error == 0;
}

// Error 1 when the ray landed on the other side of the reference ray than the reference
// ray's Jacobian predicts, by more than 5 % of the aperture.
void check_against_reference(ray_record& ray, const ray_record& q, double ap) {
  const double dpx = ray.fxrf - q.fxrf, dpy = ray.fyrf - q.fyrf;
  const double ex = q.result[0] * dpx + q.result[2] * dpy;
  const double ey = q.result[1] * dpx + q.result[3] * dpy;
  const double ax = ray.pos[0] - q.pos[0], ay = ray.pos[1] - q.pos[1];
  const double l = std::fabs(0.05 * ap);
  if ((std::fabs(ex) > l && std::fabs(ax) > l && ex * ax < 0.0) ||
      (std::fabs(ey) > l && std::fabs(ay) > l && ey * ay < 0.0))
    ray.error = 1;
}

// Once more in wide-angle mode, for plain lenses; false when it failed too.
bool wide_angle_retry(ray_record& ray, double rx, double ry, const ray_record* ref, double ap) {
  wide_angle_mode = 2;
  reset_ray_aiming();
  const double th = surface_array[0].TH;
  const double fbx = ray.fbx, fby = ray.fby;
  if (th >= 1e8 && field_angle != 0.0) {
    ray.fbx = std::atan2(-fbx * object_height, th) / field_angle;
    ray.fby = std::atan2(-fby * object_height, th) / field_angle;
  }
  ray.error = 0;
  ray.fxrf = rx;
  ray.fyrf = ry;
  start_ray(ray, nullptr);
  ray.fbx = fbx;
  ray.fby = fby;
  wide_angle_mode = 0;
  if (!aiming_model_valid || ray.error != 0) return ray.error == 0;
  if (ray_aim_mode == 2 && ray.mode == 7) {
    if (0.1 * std::fabs(th) > std::fabs(entrance_beam_radius) || cond_epxy) {
      ray.fxrf -= chief_ray.fxrf;
      ray.fyrf -= chief_ray.fyrf;
    } else {
      ray.fxrf = ray.pupil_eff[0];
      ray.fyrf = ray.pupil_eff[1];
    }
  }
  start_ray(ray, nullptr);
  if (ref == nullptr) return ray.error == 0;
  while (ray.error == 0 && ray.surface < reference_surface) step_ray_surface(ray);
  if (ray.error == 0) check_against_reference(ray, *ref, ap);
  return ray.error == 0;
}

}  // namespace

void aim_ray_at_reference_point(ray_record& ray, double px0, double py0, const ray_record* ref) {
  const double rx = ray.fxrf, ry = ray.fyrf;
  ray.pupil_req[0] = rx;
  ray.pupil_req[1] = ry;
  const double ap = surface_array[reference_surface].AP;
  const double tx = ap * rx, ty = ap * ry;
  ray.mode = 7;
  bool aimed = false;
  if (wide_angle_mode && reference_surface > 1) {
    trace_ray(ray);
    aimed = ray.error == 0;
  } else if (telecentric_mode && std::fabs(surface_array[0].TH) < 1e8 && chief_ray_busy) {
    ray.fxrf = ray.fyrf = 0.0;
    ray.error = 0;
    aimed = true;
  } else {
    aimed = newton_search(ray, px0, py0, tx, ty, ref);
  }
  if (aimed && ref != nullptr) check_against_reference(ray, *ref, ap);
  if (ray.error == 0) return;
  if (!wide_angle_mode && lens_is_plain() == 1) {
    const ray_detail::ray_failure first(ray);
    if (wide_angle_retry(ray, rx, ry, ref, ap)) return;
    first.keep_over_retry(ray);
  }
  ray.pos[0] = ray.pos[1] = 0.0;
  ray.result[4] = ray.result[5] = 0.0;
  ray.fxrf = rx;
  ray.fyrf = ry;
}
