// What the tolerance files share beyond tolerance.h.
#pragma once

#include <string>
#include <vector>

// Index of the medium behind surface s at the first wavelength (1 before any set-up).
double index_behind(int s);
// Air behind s: that index is 1 within 1e-40.
bool air_behind(int s);
// The default of a surface kind on surface s as the rules compute it now (not stored).
double surface_tolerance_default(int s, int kind);
// The element from first to last carries tilts of its own, so its wedge gives no tilt.
bool element_tilt_blocked(int first, int last);
// Test-plate diameter (mm) of a diameter class; 0: the full aperture is tested.
double fringe_test_plate_mm(int cls);
// The element marks of surfaces 0..image_surface-1.
std::vector<int> element_marks();
// The last surface of the element that begins at first (marked 1).
int element_last_surface(const std::vector<int>& marks, int first);
// The class table's value of a kind: fringes (SPT, IRT), millimetres (THT, DCT, DXT),
// arc minutes (TLT, TBT), the index and Abbe-number steps; NaN for the other kinds.
double tolerance_class_value(int kind, int cls);
// The default the lens item of an element kind on surface s shows; NaN when it has none.
double element_item_default(int kind, int s);
// value right-aligned in width characters with the given decimals (fixed or exponential as
// room allows); without no_blank the field is one blank wider.
std::string tolerance_number_text(double x, int width, int decimals, bool no_blank);
void print_tolerance_number(double x, int width, int decimals, bool no_blank);
// The smaller tolerance s x t whose quadratic model (S/2) s^2 + (D/2) s of the changes plus
// and minus (S = plus + minus, D = plus - minus) reaches the allowed change x.
double inverse_tolerance(double plus, double minus, double t, double x);
// Slots 275-277: the sensitivity and inverse-sensitivity listings.
void register_sensitivity_builtins();
// The budget of summed changes: the worst case (the larger sum by magnitude), the root sum
// of squares and its standard deviations for errors spread uniformly over the tolerance and
// normally within two standard deviations of it.
struct tolerance_totals {
  double worst, root_sum_of_squares, uniform, truncated_gaussian;
};
tolerance_totals totals_of(double positive, double negative, double squares);
// Decimals of a tilt tolerance in the tilt units (2 in arc minutes or seconds, else 4).
int tolerance_tilt_decimals();
// The mark of a default fringe count (SPT, IRT) on a large surface: '*' class 2, '#' class 3,
// else 0.
char tolerance_class_mark(int s, int kind);
// The name of the tilt units and the end of the line.
void print_tolerance_tilt_unit();
// Slots 272 and 274: the surface and element tolerance spreadsheets.
void register_tolerance_sheet_builtins();
