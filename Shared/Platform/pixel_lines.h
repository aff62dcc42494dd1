// One-pixel solid lines set straight into a 32-bit image, on the pixels the platform
// painter's aliased cosmetic pen sets: the painter spends some forty to a hundred
// instructions a pixel on them, this a few.
#pragma once

#include "Platform/Geometry.h"

#include <cstdint>
#include <span>

namespace platform {

struct PixelTarget {
  std::uint32_t* bits = nullptr;
  int words_per_line = 0;
  int width = 0;  // the image's size: lines are cut at one pixel beyond it
  int height = 0;
  Rect bounds;  // the pixels that may be set, within the image
  std::uint32_t value = 0;
};

// The polyline through pts as the painter draws it with a one-pixel solid pen and flat
// ends: each segment stepped in 26.6 fixed point along its longer axis from pixel centre
// to pixel centre, the final pixel left out; where segments meet, a pixel both would set
// is set once and a diagonal gap the turn would leave is filled.
void stroke_polyline(const PixelTarget& target, std::span<const Point> pts);

// Images larger than this in either direction stay with the painter: the fixed-point
// steps would overflow.
constexpr int largest_pixel_line_image = 16384;

}  // namespace platform
