// Points, rectangles and colours as the drawing code of the workbench passes them.
#pragma once

#include <cstdint>

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Edges are left/top inclusive, right/bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const Rect&) const = default;
};

inline Rect rect_of_size(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// Colours travel as the integers the drawing code stores: 0x00BBGGRR.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int red_of(Colour c) { return static_cast<int>(c & 0xff); }
constexpr int green_of(Colour c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int blue_of(Colour c) { return static_cast<int>((c >> 16) & 0xff); }

}  // namespace platform
