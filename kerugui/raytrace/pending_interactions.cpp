// Iterative intersections, gradient media, diffraction, differential rays and aiming at the
// reference surface are not traced yet. Until they are, each entry point refuses the ray
// with the failure its contract names, so that no caller ever reads a made-up result.
#include "raytrace/ray_internal.h"

namespace ray_detail {

void iterate_intersection(const surface_record&, ray_record& ray, double, double) {
  ray.error = ray.reverse ? -ray_missed : ray_missed;
}

int bracket_intersection(const surface_record&, ray_record&, double&, double&) {
  return 0;
}

int refine_intersection(const surface_record&, ray_record&, double, double) {
  return ray_missed;
}

void trace_grin_medium(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

void refract_into_grin(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

void diffract_linear_grating(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_grating_failed);
}

void diffract_phase_surface(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_phase_failed);
}

void diffract_hologram(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

void perfect_lens_interaction(const surface_record&, ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

void step_ray_surface_differential(ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

void evaluate_differential_rays(ray_record& ray, int) {
  report_ray_failure(ray, ray_missed);
}

void relate_ray_to_chief_ray(ray_record& ray, int) {
  report_ray_failure(ray, ray_missed);
}

void aim_reference_surface(ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

}  // namespace ray_detail
