// Many started rays stepped to the image surface in one call.
#pragma once
#include <span>

#include "raytrace/ray_trace.h"

// Steps every ray of the batch that has no error from the surface it stands at to the image
// surface, each exactly as a loop of step_ray_surface would: the same results to the last
// bit, and a ray that fails ends with that loop's error, surface and report.
void step_rays_to_image(std::span<ray_record> rays);

struct measure_lanes;
// The rays (at most measure_width, none with an error) measured against the chief ray as
// relate_rays_to_chief_ray measures them, the figures left in the lanes instead of the rays.
// The chief ray's frame, where it is in force, is applied to the rays themselves, and a point
// beyond the reach of the reference sphere sets ref_sphere_missed.
void measure_rays_in_lanes(std::span<ray_record* const> rays, measure_lanes& lanes);

// The batch kernels (the step, the measure against the chief ray, and those built above on
// raytrace/ray_lanes.h) run their AVX2 build where the processor has it, else their baseline
// build. Tests pin one; pinning AVX2 on a processor without it is refused (false).
enum class batch_kernel_choice { automatic, avx2, baseline };
bool choose_batch_kernel(batch_kernel_choice choice);
// Whether the AVX2 builds run.
bool batch_kernels_avx2();
