// Keeping windows where the user can see them.
#pragma once

#include "Platform/Geometry.h"

#include <algorithm>

namespace platform {

// r moved, and where it is larger shrunk, the least that puts it wholly inside area.
inline Rect pulled_inside(Rect r, Rect area) {
  const int w = std::min(r.width(), area.width());
  const int h = std::min(r.height(), area.height());
  const int x = std::max(area.left, std::min(r.left, area.right - w));
  const int y = std::max(area.top, std::min(r.top, area.bottom - h));
  return rect_of_size(x, y, w, h);
}

}  // namespace platform
