// The refusal of a weight, target or condition that is not a finite number: one would make
// the error function not a number.
#pragma once

// 0, or status_prepared after "<what> must be a finite number, not x.".
int refuse_not_finite(const char* what, double x);
