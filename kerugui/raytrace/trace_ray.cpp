#include "raytrace/ray_internal.h"

void trace_ray(ray_record& ray) {
  using namespace ray_detail;
  start_ray(ray, nullptr);
  const bool differential = ray.mode == 0 || ray.mode == 6 || ray.mode == 7;
  if (differential && trace_differentials) {
    while (ray.error == 0 && ray.surface < image_surface) step_ray_surface_differential(ray);
    return;
  }
  while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
  if (ray.error != 0) return;
  if (differential) evaluate_differential_rays(ray, 0);
  else if (ray.mode == 2 || ray.mode == 4 || ray.mode == 5) relate_ray_to_chief_ray(ray, 1);
}
