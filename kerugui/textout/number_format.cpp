// The one formatter of numbers as text: fixed or exponential by magnitude, aligned columns
// for listings, or the shortest faithful text for command lines. Always in the C locale.

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

char number_text[number_text_size];

struct fixed_range {
  double low;
  double high;
};

fixed_range range_of(int style) {
  if (style == 2) return {0.00001, 99999.999999};
  return {0.0001, pref_bool(pref_five_place_numeric_output) ? 9999.999999 : 999.999999};
}

// The printf format of a call, in its own small buffer.
void choose_format(double x, int style, int kind, char* format, std::size_t size) {
  const double a = std::fabs(x);
  if (style >= 3) {
    const int p = style - 3;
    if (kind == 1) std::snprintf(format, size, "%%.%de", p);
    else if (kind == 2) std::snprintf(format, size, "%%.%df", p);
    else if (p == 0) std::snprintf(format, size, "%%g");
    else std::snprintf(format, size, "%%.%dg", p);
    return;
  }
  if (kind == 3) {
    std::snprintf(format, size, "%%.16e");
    return;
  }
  if (kind == 4) {
    std::snprintf(format, size, x == 0 ? "%%12.6f" : "%%.17g");
    return;
  }
  const fixed_range r = range_of(style);
  const bool exponential = a > r.high || (kind == 0 && a > 0 && a < r.low) || kind == 1;
  if (exponential) {
    std::snprintf(format, size, style == 0 ? "%%11.4e" : "%%17.10e");
  } else if (style == 0) {
    std::snprintf(format, size, pref_bool(pref_five_place_numeric_output) ? "%%11.5f" : "%%11.6f");
  } else {
    std::snprintf(format, size, a > 10000 ? "%%20.11f" : a > 1000 ? "%%20.12f" : "%%20.13f");
  }
}

// Style 2: no zeros before the exponent beyond one digit after the point, no trailing zeros,
// no leading blanks.
const char* trim_full_precision() {
  char* e = std::strchr(number_text, 'e');
  if (e) {
    char* z = e;
    while (z - 1 > number_text && z[-1] == '0' && z[-2] != '.') --z;
    std::memmove(z, e, std::strlen(e) + 1);
  } else if (std::strchr(number_text, '.')) {
    std::size_t n = std::strlen(number_text);
    while (n > 0 && number_text[n - 1] == '0') number_text[--n] = '\0';
    if (n > 0 && number_text[n - 1] == '.' && n + 1 < number_text_size) {
      number_text[n] = '0';
      number_text[n + 1] = '\0';
    }
  }
  const char* p = number_text;
  while (*p == ' ') ++p;
  return p;
}

// Trim_numeric_output: trailing zeros of a fixed text become blanks, one kept after the point.
void blank_trailing_zeros() {
  if (std::strchr(number_text, 'e') || !std::strchr(number_text, '.')) return;
  std::size_t n = std::strlen(number_text);
  while (n > 1 && number_text[n - 1] == '0' && number_text[n - 2] != '.') number_text[--n] = ' ';
}

}  // namespace

const char* format_number(double x, int style, int kind) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  char format[16];
  choose_format(x, style, kind, format, sizeof format);
  const locale_t previous = uselocale(c_locale);
  std::snprintf(number_text, sizeof number_text, format, x);
  uselocale(previous);
  if (style < 3 && kind == 4 && !std::strchr(number_text, '.') && !std::strchr(number_text, 'e')) {
    const std::size_t n = std::strlen(number_text);
    if (n + 2 < sizeof number_text) std::memcpy(number_text + n, ".0", 3);
  }
  if (style == 2) return trim_full_precision();
  if (pref_bool(pref_trim_numeric_output)) blank_trailing_zeros();
  return number_text;
}
