// Which parts of an image were written since it was last filled whole with one colour, in
// tiles of 64 by 8 pixels: refilling it then rewrites only those. A plot sets some ten
// thousand pixels of a canvas of more than half a million, and clearing the whole canvas
// before each plot cost as much as drawing it. Marking runs once per line segment drawn,
// so it is inline and shifts rather than divides.
#pragma once

#include "Platform/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

class DirtyTiles {
 public:
  static constexpr int tile_shift_x = 4;  // 16 pixels
  static constexpr int tile_shift_y = 3;  // 8 rows

  DirtyTiles(int width, int height);
  // Marks every tile r touches, r cut to the image first.
  void mark(Rect r) {
    const int left = std::max(r.left, 0), top = std::max(r.top, 0);
    const int right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
    if (right <= left || bottom <= top) return;
    const int c0 = left >> tile_shift_x, c1 = (right - 1) >> tile_shift_x;
    for (int band = top >> tile_shift_y; band <= (bottom - 1) >> tile_shift_y; ++band) {
      std::uint8_t* row = &marked_[static_cast<size_t>(band) * columns_];
      // Most segments are short: their one or two tiles without a call to memset.
      row[c0] = row[c1] = 1;
      if (c1 - c0 > 1) std::memset(row + c0 + 1, 1, static_cast<size_t>(c1 - c0 - 1));
    }
  }
  // Marks the tiles within by pixels of the segment a-b: a long diagonal goes piece by
  // piece, where its box would mark a whole plot.
  void mark_segment(Point a, Point b, int by) {
    const int pieces = std::min(std::abs(b.x - a.x) >> tile_shift_x, std::abs(b.y - a.y) >> tile_shift_y);
    if (pieces <= 1) return mark(box(a, b, by));
    mark_pieces(a, b, by, pieces);
  }
  // Marks the tile of one pixel, a dot's: the box of a segment costs several times as much.
  void mark_point(Point p) {
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return;
    marked_[static_cast<size_t>(p.y >> tile_shift_y) * columns_ + static_cast<size_t>(p.x >> tile_shift_x)] = 1;
  }
  void clear();
  // Calls fill(rect) for each run of marked tiles along a band, each rect within the
  // image.
  template <class F>
  void for_each_run(F&& fill) const {
    for (int band = 0; band < bands_; ++band) {
      const std::uint8_t* row = &marked_[static_cast<size_t>(band) * columns_];
      for (int c = 0; c < columns_;) {
        if (!row[c]) {
          ++c;
          continue;
        }
        const int first = c;
        while (c < columns_ && row[c]) ++c;
        fill(Rect{first << tile_shift_x, band << tile_shift_y, std::min(c << tile_shift_x, width_),
                  std::min((band + 1) << tile_shift_y, height_)});
      }
    }
  }

 private:
  static Rect box(Point a, Point b, int by) {
    return {std::min(a.x, b.x) - by, std::min(a.y, b.y) - by, std::max(a.x, b.x) + 1 + by, std::max(a.y, b.y) + 1 + by};
  }
  void mark_pieces(Point a, Point b, int by, int pieces);

  int width_;
  int height_;
  int columns_;
  int bands_;
  std::vector<std::uint8_t> marked_;
};

}  // namespace platform
