// Many started rays stepped to the image surface in one call.
#pragma once
#include <span>

#include "raytrace/ray_trace.h"

// Steps every ray of the batch that has no error from the surface it stands at to the image
// surface, each exactly as a loop of step_ray_surface would: the same results to the last
// bit, and a ray that fails ends with that loop's error, surface and report.
void step_rays_to_image(std::span<ray_record> rays);
