// Full scales of plot axes: a preset that serves one plot, else a rounded mantissa.
#include <cmath>

#include "graphics/axis_scale.h"
#include "lens/lens.h"

double axis_nice_scale(double extent, int mode) {
  const double preset = std::fabs(pref_real(pref_graphics_scale));
  if (preset >= 1e-40 && mode != 10) {
    set_pref_real(pref_graphics_current_scale, preset);
    set_pref_real(pref_graphics_scale, 0);
    return preset;
  }
  // An infinite extent, like NaN, sets no scale: its decades would be counted without end.
  double b = std::isfinite(extent) ? std::fmax(1e-40, std::fabs(extent)) : 1e-40, p = 1;
  if (b > 1) {
    while (b > 10) {
      b *= 0.1;
      p *= 10;
    }
  } else {
    while (b <= 1) {
      b *= 10;
      p *= 0.1;
    }
  }
  double d;
  if (mode == 1 || mode == 10) d = b <= 2 ? 2 : b <= 5 ? 5 : 10;
  else if (mode == 3) d = std::floor(b + 0.5);
  else d = std::floor(b);
  d *= p;
  const double minimum = pref_real(pref_graphics_minimum_scale);
  if (minimum > 0) d = std::fmax(minimum, d);
  set_pref_real(pref_graphics_current_scale, d);
  if (mode != 10) set_pref_real(pref_graphics_scale, 0);
  return d;
}

double plot_value_scale(double argument, double largest) {
  if (argument > 1e-40) {
    set_pref_real(pref_graphics_current_scale, argument);
    return argument;
  }
  return axis_nice_scale(largest, 1);
}
