// The largest spot-ray capacity (preference 11) the program takes: a value read from the
// INI file above it is not used, and the spot-ray store grows no further.
#pragma once

#include <cstdint>

constexpr std::int32_t max_spot_ray_capacity = 8000000;
