// A number as every text shows it. Arithmetic that leaves the numbers (inf - inf, 0 * inf)
// gives a NaN whose sign bit is set, which printf writes as "-nan": a sign that means
// nothing, and a text no reader of the program's files takes. Every formatter shows NaN
// without it.
#pragma once

#include <cmath>

inline double shown_number(double x) { return std::isnan(x) ? std::fabs(x) : x; }
