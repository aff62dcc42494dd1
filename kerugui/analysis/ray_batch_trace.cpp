#include "analysis/ray_batch_trace.h"

#include <algorithm>

#include "raytrace/raytrace.h"

namespace {

// A differential ray has its own step; a mode-1 failure prints at once, in trace order, and a
// drawing ray (mode 3) leaves its path in one shared store, so none of them may be started
// ahead of the ray before it.
bool steps_in_batch(const ray_record& ray) { return ray.mode == 2 || ray.mode == 4 || ray.mode == 5 || ray.mode == 8; }

}  // namespace

void trace_ray_batch(std::span<ray_record> rays) {
  if (!std::all_of(rays.begin(), rays.end(), steps_in_batch)) {
    for (ray_record& ray : rays) trace_ray(ray);
    return;
  }
  start_ray_batch(rays);
  step_rays_to_image(rays);
  relate_rays_to_chief_ray(rays);
}

unsigned trace_ray_batch_into_lanes(std::span<ray_record> rays, measure_lanes& lanes) {
  start_ray_batch(rays);
  return step_and_measure_rays(rays, lanes);
}
