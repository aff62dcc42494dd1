// Rays traced many at a time: each started, then all stepped to the image together, then each
// measured as its mode asks.
#pragma once
#include <span>

#include "raytrace/raytrace.h"

// Leaves every ray exactly as trace_ray on each in turn would. Only the modes whose trace is
// the plain step loop and whose failures print nothing (2, 4, 5 and 8) go through the batch
// step; the others are traced one by one, in order.
void trace_ray_batch(std::span<ray_record> rays);
// trace_ray_batch short of the measure against the chief ray, for rays of the modes whose trace
// is the plain step loop: each started, then all stepped to the image together.
void trace_ray_batch_to_image(std::span<ray_record> rays);
