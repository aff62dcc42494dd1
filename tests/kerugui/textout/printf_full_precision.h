#pragma once
// The full-precision number text (style 2, automatic kind) the slow way: printf's own
// conversion, "%17.10e" outside 0.00001..99999.999999 and "%20.Pf" inside with P = 11, 12
// or 13 by size, then trimmed: no zeros before the exponent beyond one digit after the
// point, no trailing zeros beyond one after the point, no leading blanks.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

inline std::string full_precision_by_printf(double x) {
  const double a = std::fabs(x);
  char text[64];
  if (a > 99999.999999 || (a > 0 && a < 0.00001)) {
    std::snprintf(text, sizeof text, "%17.10e", x);
  } else {
    std::snprintf(text, sizeof text, "%20.*f", a > 10000 ? 11 : a > 1000 ? 12 : 13, x);
  }
  std::string s = text;
  s.erase(0, s.find_first_not_of(' '));
  const std::size_t e = s.find('e');
  const std::size_t point = s.find('.');
  if (point == std::string::npos) return s;
  std::size_t end = e == std::string::npos ? s.size() : e;
  while (end > point + 2 && s[end - 1] == '0') --end;
  return s.substr(0, end) + (e == std::string::npos ? "" : s.substr(e));
}
