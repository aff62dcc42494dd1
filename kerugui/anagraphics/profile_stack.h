// Line profiles stacked front to back and seen obliquely, each hidden where a profile in
// front of it rises higher: the spread-function and point-spread perspectives draw through it.
#pragma once

#include <string>
#include <vector>

// The stack's user window: x -2800..28920, y -3000..27000 (no equal scale).
void set_profile_stack_window();

class profile_stack {
 public:
  // Columns of width dx; every column's horizon starts at -10000.
  profile_stack(int columns, double dx);
  // The direction arrow with its label and the scale bar standing for a quarter of the
  // normaliser (bar_value).
  void draw_axes(const std::string& label, double bar_value) const;
  // Profile values v (heights in units of 10000 above the baseline) from column first on,
  // drawn only where they rise above the profiles drawn before, and closed down to the base.
  void draw(const std::vector<double>& v, int first, double base);

 private:
  std::vector<double> horizon_;
  double dx_;
};
