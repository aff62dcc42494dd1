#include "Platform/dirty_tiles.h"

namespace platform {

DirtyTiles::DirtyTiles(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_((width_ + (1 << tile_shift_x) - 1) >> tile_shift_x),
      bands_((height_ + (1 << tile_shift_y) - 1) >> tile_shift_y),
      marked_(static_cast<size_t>(columns_) * bands_, 0) {}

void DirtyTiles::mark_pieces(Point a, Point b, int by, int pieces) {
  const long long dx = b.x - a.x, dy = b.y - a.y;
  Point from = a;
  for (int k = 1; k <= pieces; ++k) {
    const Point to =
        k == pieces ? b : Point{a.x + static_cast<int>(dx * k / pieces), a.y + static_cast<int>(dy * k / pieces)};
    mark(box(from, to, by));
    from = to;
  }
}

void DirtyTiles::clear() { std::fill(marked_.begin(), marked_.end(), std::uint8_t{0}); }

}  // namespace platform
