#include "lens/tolerance_defaults.h"

#include <cmath>

#include "lens/surface_record.h"

namespace {

int class_of_diameter(double diameter_mm) {
  if (diameter_mm <= 10) return 0;
  if (diameter_mm <= 30) return 1;
  return diameter_mm <= 100 ? 2 : 3;
}
double tilt_class_default(int kind, int cls) {
  constexpr double tilt_minutes[4] = {30, 20, 10, 10};
  if ((kind == tol_TLT || kind == tol_TBT) && cls >= 0 && cls < 4) return tilt_minutes[cls];
  return std::nan("");
}
double no_element_default(int, int) { return std::nan(""); }

constexpr tolerance_default_table tilt_only = {class_of_diameter, tilt_class_default, no_element_default};

}  // namespace

tolerance_default_table tolerance_defaults = tilt_only;

void reset_tolerance_defaults() { tolerance_defaults = tilt_only; }
