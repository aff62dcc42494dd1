// What the tolerance files share beyond tolerance.h.
#pragma once

#include <string>
#include <vector>

#include "lens/lens.h"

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
