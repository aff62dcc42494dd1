// Iterative intersections, gradient media, diffraction, differential rays and aiming at the
// reference surface are not traced yet. Until they are, each entry point refuses the ray
// with the failure its contract names, so that no caller ever reads a made-up result.
#include "raytrace/ray_internal.h"

namespace ray_detail {













void aim_reference_surface(ray_record& ray) {
  report_ray_failure(ray, ray_missed);
}

}  // namespace ray_detail
