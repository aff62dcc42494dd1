#include "raytrace/ray_batch.h"

#include "raytrace/ray_internal.h"

void step_rays_to_image(std::span<ray_record> rays) {
  for (ray_record& ray : rays)
    while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
}
