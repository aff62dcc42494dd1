#pragma once
// Reals that a built-in makes a whole number of (a count, a size kept in tenths): held against
// the range the int can take before any conversion, NaN and the infinities included, which
// compare as inside no range.

// 0 when low <= value <= high; else status_prepared with message -3801 prepared.
int refuse_real_outside(double value, double low, double high);
