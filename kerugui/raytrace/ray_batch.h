// Many started rays stepped to the image surface in one call.
#pragma once
#include <span>

#include "raytrace/ray_trace.h"

// Each ray started as start_ray(ray, nullptr) starts it, in order: the same records to the last
// bit, the same reports and the same program state after. The rays of one object point that
// take the paraxial start are started side by side in the batch kernels' lanes.
void start_ray_batch(std::span<ray_record> rays);

// Steps every ray of the batch that has no error from the surface it stands at to the image
// surface, each exactly as a loop of step_ray_surface would: the same results to the last
// bit, and a ray that fails ends with that loop's error, surface and report.
void step_rays_to_image(std::span<ray_record> rays);

// step_rays_to_image, and each ray's reach: widest[s] (s from 0 to the image surface) is
// raised to the distance from surface s's axis, std::hypot of the point's x and y, of every
// point a ray reaches on surface s, the point a ray fails at left out.
void step_rays_to_image(std::span<ray_record> rays, std::span<double> widest);

struct measure_lanes;
// step_rays_to_image for at most measure_width rays, then each ray that reached the image
// without an error measured against the chief ray as relate_rays_to_chief_ray measures it, the
// figures left in the lanes instead of the ray: ray r's in lane r, the lanes of the other rays
// repeating a measured ray's. Returns the rays measured, bit r for ray r. A ray the batch kernel
// carries to the image is measured from the kernel's own lanes, and its record takes of the
// step only its surface, segment and path; the others are stepped and measured from their
// records, all of them where the chief ray's frame is in force, which is applied to the records.
// A measured point beyond the reach of the reference sphere sets ref_sphere_missed.
unsigned step_and_measure_rays(std::span<ray_record> rays, measure_lanes& lanes);

// The batch kernels (the step, the measure against the chief ray, and those built above on
// raytrace/ray_lanes.h) run their AVX2 build where the processor has it, else their baseline
// build. Tests pin one; pinning AVX2 on a processor without it is refused (false).
enum class batch_kernel_choice { automatic, avx2, baseline };
bool choose_batch_kernel(batch_kernel_choice choice);
// Whether the AVX2 builds run.
bool batch_kernels_avx2();
