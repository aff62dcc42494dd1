#include "Platform/pixel_lines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// Which way the last drawn segment went along its longer axis; a segment that turns back
// along the same axis starts half a pixel earlier.
enum Heading {
  no_heading = 0,
  downward = 1,
  upward = 2,
  vertical_axis = 3,
  rightward = 4,
  leftward = 8,
  horizontal_axis = 12
};

constexpr int no_pixel = INT_MIN;

struct Pixel {
  int x = no_pixel;
  int y = no_pixel;
  bool operator==(const Pixel&) const = default;
};

int fixed_ratio(int num, int den) { return static_cast<int>((static_cast<long long>(num) * 65536) / den); }

class Stroker {
 public:
  explicit Stroker(const PixelTarget& t) : t_(t), x_lo_(-1), x_hi_(t.width + 1), y_lo_(-1), y_hi_(t.height + 1) {}

  // Draws the segment; traced only, it sets nothing and leaves the state the segment
  // would leave, as a closed outline's last segment does for its first.
  void segment(double x1, double y1, double x2, double y2, bool traced_only = false) {
    if (traced_only) last_ = Pixel{};
    if (!cut(x1, y1, x2, y2)) return;
    const int fx1 = static_cast<int>(x1 * 64.), fy1 = static_cast<int>(y1 * 64.);
    const int fx2 = static_cast<int>(x2 * 64.), fy2 = static_cast<int>(y2 * 64.);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) step<true>(fy1, fx1, fy2, fx2, traced_only);
    else if (fx2 != fx1) step<false>(fx1, fy1, fx2, fy2, traced_only);
  }

 private:
  // Cuts the segment to one pixel beyond the image, as the painter does before stepping;
  // false when nothing is left. A cut end forgets the previous segment's last pixel.
  bool cut(double& x1, double& y1, double& x2, double& y2) {
    if (x1 < x_lo_) {
      if (x2 <= x_lo_) return forget();
      y1 += (y2 - y1) / (x2 - x1) * (x_lo_ - x1);
      x1 = x_lo_;
    } else if (x1 > x_hi_) {
      if (x2 >= x_hi_) return forget();
      y1 += (y2 - y1) / (x2 - x1) * (x_hi_ - x1);
      x1 = x_hi_;
    }
    if (x2 < x_lo_) {
      forget();
      y2 += (y2 - y1) / (x2 - x1) * (x_lo_ - x2);
      x2 = x_lo_;
    } else if (x2 > x_hi_) {
      forget();
      y2 += (y2 - y1) / (x2 - x1) * (x_hi_ - x2);
      x2 = x_hi_;
    }
    if (y1 < y_lo_) {
      if (y2 <= y_lo_) return forget();
      x1 += (x2 - x1) / (y2 - y1) * (y_lo_ - y1);
      y1 = y_lo_;
    } else if (y1 > y_hi_) {
      if (y2 >= y_hi_) return forget();
      x1 += (x2 - x1) / (y2 - y1) * (y_hi_ - y1);
      y1 = y_hi_;
    }
    if (y2 < y_lo_) {
      forget();
      x2 += (x2 - x1) / (y2 - y1) * (y_lo_ - y2);
      y2 = y_lo_;
    } else if (y2 > y_hi_) {
      forget();
      x2 += (x2 - x1) / (y2 - y1) * (y_hi_ - y2);
      y2 = y_hi_;
    }
    return true;
  }
  bool forget() {
    last_.x = no_pixel;
    return false;
  }

  static Pixel at(bool vertical, int major, int minor) { return vertical ? Pixel{minor, major} : Pixel{major, minor}; }

  // a: the longer axis, b: the other, both 26.6; the minor position runs in 16.16.
  template <bool vertical>
  void step(int a1, int b1, int a2, int b2, bool traced_only) {
    const bool reversed = a1 > a2;
    if (reversed) {
      std::swap(a1, a2);
      std::swap(b1, b2);
    }
    const Heading heading = vertical ? (reversed ? upward : downward) : (reversed ? leftward : rightward);
    const int inc = fixed_ratio(b2 - b1, a2 - a1);
    int b = b1 * 1024;
    // Turning back: the segment starts half a pixel before its first point (its last,
    // stepped in reverse).
    const bool turned = !traced_only && (heading_ ^ (vertical ? vertical_axis : horizontal_axis)) == heading;
    const bool early_start = turned && !reversed;
    if (turned) {
      if (reversed) a2 += 32;
      else {
        a1 -= 32;
        b -= inc >> 1;
      }
    }
    int a = (a1 + 32) >> 6;
    int a_end = (a2 + 32) >> 6;
    const int last_major = vertical ? last_.y : last_.x;
    if (early_start && last_major == a + 1) ++a;
    if (a == a_end) return;
    b += (((a * 64) + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;
    Pixel first = at(vertical, a, b >> 16);
    Pixel last = at(vertical, a_end - 1, (b + (a_end - a - 1) * inc) >> 16);
    if (reversed) std::swap(first, last);
    const bool straight = std::abs(inc) < (1 << 14);
    if (traced_only) {
      heading_ = heading;
      last_straight_ = straight;
      last_ = last;
      return;
    }
    if (last_.x != no_pixel) {
      const int gap_x = std::abs(last_.x - first.x), gap_y = std::abs(last_.y - first.y);
      if (first == last_) {
        // Both segments would set the corner pixel.
        if (reversed) --a_end;
        else {
          ++a;
          b += inc;
        }
      } else if (heading_ != heading &&
                 ((straight && last_straight_ && last_.x != first.x && last_.y != first.y) || gap_x > 1 || gap_y > 1)) {
        // The turn would leave a diagonal gap.
        if (reversed) ++a_end;
        else {
          --a;
          b -= inc;
        }
      } else if (heading_ == heading && gap_x <= 1 && gap_y > 1) {
        b += inc >> 1;
        const int minor = reversed ? b >> 16 : (b + (a_end - a - 1) * inc) >> 16;
        (vertical ? last.x : last.y) = minor;
      }
    }
    heading_ = heading;
    last_straight_ = straight;
    // At least one pixel, even when the corner rules have emptied the run.
    draw<vertical>(a, std::max(a + 1, a_end), b, inc);
    last_ = last;
  }

  // Pixels a .. a_end - 1 along the longer axis, the other at b in 16.16 stepping by inc;
  // the run is first cut to the bounds along its longer axis.
  template <bool vertical>
  void draw(int a, int a_end, int b, int inc) {
    const Rect& r = t_.bounds;
    const int skip = std::clamp((vertical ? r.top : r.left) - a, 0, a_end - a);
    a += skip;
    b += skip * inc;
    a_end = std::min(a_end, vertical ? r.bottom : r.right);
    const int lo = vertical ? r.left : r.top, hi = vertical ? r.right : r.bottom;
    const long line = t_.words_per_line;
    if (inc == 0) {
      const int m = b >> 16;
      if (m < lo || m >= hi || a >= a_end) return;
      if (vertical)
        for (std::uint32_t* p = t_.bits + a * line + m; a < a_end; ++a, p += line) *p = t_.value;
      else std::fill(t_.bits + m * line + a, t_.bits + m * line + a_end, t_.value);
      return;
    }
    if (a >= a_end) return;
    // The minor position only grows or only shrinks: with both ends inside the bounds
    // every pixel is.
    const int m_first = b >> 16, m_last = (b + (a_end - a - 1) * inc) >> 16;
    if (std::min(m_first, m_last) >= lo && std::max(m_first, m_last) < hi) {
      for (; a < a_end; ++a, b += inc) t_.bits[vertical ? a * line + (b >> 16) : (b >> 16) * line + a] = t_.value;
      return;
    }
    for (; a < a_end; ++a, b += inc) {
      const int m = b >> 16;
      if (m >= lo && m < hi) t_.bits[vertical ? a * line + m : m * line + a] = t_.value;
    }
  }

  const PixelTarget& t_;
  const double x_lo_, x_hi_, y_lo_, y_hi_;
  Pixel last_;
  Heading heading_ = no_heading;
  bool last_straight_ = false;
};

}  // namespace

void stroke_polyline(const PixelTarget& target, std::span<const Point> pts) {
  Stroker s(target);
  const size_t n = pts.size();
  if (n > 2 && pts.front() == pts.back()) s.segment(pts[n - 2].x, pts[n - 2].y, pts[n - 1].x, pts[n - 1].y, true);
  for (size_t i = 1; i < pts.size(); ++i) s.segment(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
}

}  // namespace platform
