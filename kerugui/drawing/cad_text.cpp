// Numbers as the CAD files write them: plain decimal integers, and reals with 13 significant
// digits in fixed or scientific form, trailing zeros dropped. Built digit by digit so that
// the text never depends on the locale.

#include <cmath>
#include <string>

#include "drawing/drawing_state.h"

std::string cad_int_text(int n) {
  if (n == 0) return "0";
  std::string digits;
  long long m = n < 0 ? -static_cast<long long>(n) : n;
  while (m > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
  }
  return n < 0 ? "-" + digits : digits;
}

namespace {

// count digits of w, each the integer part (at most 9) of the value left over times ten.
void put_digits(std::string& out, double& w, int count) {
  for (int k = 0; k < count; ++k) {
    int digit = static_cast<int>(w);
    if (digit > 9) digit = 9;
    if (digit < 0) digit = 0;
    out += static_cast<char>('0' + digit);
    w = (w - digit) * 10;
  }
}

void trim_zeros(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

}  // namespace

std::string cad_number_text(double v) {
  if (std::isnan(v)) v = 0;
  double a = std::fabs(v);
  if (a < 1e-40) a = 0;
  if (a > 1e40) a = 1e40;
  std::string out(1, v < 0 && a > 0 ? '-' : ' ');
  int e = 0;
  double m = a;
  if (a > 0) {
    static constexpr double factors[] = {1e32, 1e16, 1e8, 1e4, 100, 10};
    static constexpr int powers[] = {32, 16, 8, 4, 2, 1};
    if (m >= 1) {
      for (int k = 0; k < 6; ++k)
        if (m >= factors[k]) {
          m /= factors[k];
          e += powers[k];
        }
    } else {
      for (int k = 0; k < 6; ++k)
        if (m * factors[k] < 10) {
          m *= factors[k];
          e -= powers[k];
        }
    }
  }
  std::string digits;
  if (e >= -3 && e <= 4) {
    if (e >= 0) {
      double w = m + 5e-13;
      if (static_cast<int>(w) > 9 && e < 4) {
        ++e;
        w /= 10;
      }
      put_digits(digits, w, e + 1);
      digits += '.';
      put_digits(digits, w, 12 - e);
    } else {
      double w = a + 5e-13;
      put_digits(digits, w, 1);
      digits += '.';
      put_digits(digits, w, 12);
    }
    trim_zeros(digits);
    return out + digits;
  }
  double w = m + 5e-13;
  if (static_cast<int>(w) > 9) {
    w /= 10;
    ++e;
  }
  put_digits(digits, w, 1);
  digits += '.';
  put_digits(digits, w, 12);
  trim_zeros(digits);
  const int ae = e < 0 ? -e : e;
  out += digits;
  out += 'E';
  out += e >= 0 ? '+' : '-';
  out += static_cast<char>('0' + ae / 10 % 10);
  out += static_cast<char>('0' + ae % 10);
  return out;
}
