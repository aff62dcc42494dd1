// The floating horizon of the oblique views: the highest screen height drawn so far at each
// column, and the pen that draws only what rises above it. Heights are 16-bit words; a point
// above 32767 is drawn but raises nothing.
#pragma once

#include <cstdint>

class floating_horizon {
 public:
  // Over the caller's array of size columns, each set to -10000; step is the x distance of
  // two columns.
  floating_horizon(std::int16_t* heights, int size, double step);

  // The first point of a profile hides the pen; it moves to the point itself, or (at_crossing)
  // to where the way from the previous point rises through the horizon.
  void start(int q, double x, double y, bool at_crossing);
  void point(int q, double x, double y);
  // After a profile: the columns from `from` on fall back to its base height.
  void settle(int from, double base);

 private:
  void cross(double x, double y, double h0, double h1, bool draw) const;
  void raise(int q, double y);

  std::int16_t* h_;
  int size_;
  double step_;
  bool visible_ = true;
  double previous_y_ = 0;
  double replaced_ = 0;  // the height the latest raise replaced
};
