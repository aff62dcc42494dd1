#include "anagraphics/floating_horizon.h"

#include <algorithm>
#include <cmath>

#include "graphics/graphics.h"

floating_horizon::floating_horizon(std::int16_t* heights, int size, double step)
    : h_(heights), size_(size), step_(step) {
  std::fill(h_, h_ + size_, static_cast<std::int16_t>(-10000));
}

// The segment from the previous point (one column back) to (x, y) against the horizon
// segment h0..h1 over the same column.
void floating_horizon::cross(double x, double y, double h0, double h1, bool draw) const {
  const double den = (y - previous_y_) - (h1 - h0);
  const double f = den == 0 ? 0 : (h0 - previous_y_) / den;
  const double cx = x - step_ + f * step_, cy = previous_y_ + f * (y - previous_y_);
  draw ? gfx_draw(cx, cy) : gfx_move(cx, cy);
}

void floating_horizon::raise(int q, double y) {
  if (y > h_[q] && y <= 32767) {
    replaced_ = h_[q];
    h_[q] = static_cast<std::int16_t>(std::lround(y));
  }
  previous_y_ = y;
}

void floating_horizon::start(int q, double x, double y, bool at_crossing) {
  visible_ = false;
  if (!at_crossing) gfx_move(x, y);
  else if (q == 0) gfx_move(x - step_, previous_y_);
  else cross(x, y, h_[q - 1], h_[q], false);
  raise(q, y);
}

void floating_horizon::point(int q, double x, double y) {
  const double here = h_[q];
  if (y > here) {
    if (!visible_) {
      visible_ = true;
      if (q == 0) gfx_move(x - step_, previous_y_);
      else cross(x, y, h_[q - 1], here, false);
    }
    gfx_draw(x, y);
  } else if (y < here && visible_) {
    visible_ = false;
    cross(x, y, replaced_, here, true);
  }
  raise(q, y);
}

void floating_horizon::settle(int from, double base) {
  std::fill(h_ + std::clamp(from, 0, size_), h_ + size_, static_cast<std::int16_t>(base));
}
