// Rays traced many at a time: each started, then all stepped to the image together, then each
// measured as its mode asks.
#pragma once
#include <span>

#include "raytrace/raytrace.h"

// Leaves every ray exactly as trace_ray on each in turn would. Only the modes whose trace is
// the plain step loop and whose failures print nothing (2, 4, 5 and 8) go through the batch
// step; the others are traced one by one, in order.
void trace_ray_batch(std::span<ray_record> rays);
// At most measure_width rays of the modes whose trace is the plain step loop, each started, then
// all stepped to the image together and measured against the chief ray in lanes as
// step_and_measure_rays measures them. Returns the rays measured, bit r for ray r.
unsigned trace_ray_batch_into_lanes(std::span<ray_record> rays, measure_lanes& lanes);
