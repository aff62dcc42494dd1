// The refusal of a weight, target or condition that is not a finite number: one would make
// the error function not a number.
#pragma once

// 0, or status_prepared after "<what> must be a finite number, not x.".
int refuse_not_finite(const char* what, double x);

// 0, or status_prepared when an operand's weight is no finite number within the largest
// weight either way (a weight not above 0 keeps its operand out of the sums).
int refuse_operand_weight(double w);
