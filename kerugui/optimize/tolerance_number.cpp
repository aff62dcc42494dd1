// The fixed-width number of the tolerance listings and sheets.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

#include "lens/lens.h"
#include "optimize/tolerance_internal.h"
#include "textout/textout.h"

namespace {

std::string c_format(const char* format, int width, int decimals, double x) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  char text[64];
  const locale_t previous = uselocale(c_locale);
  std::snprintf(text, sizeof text, format, width, decimals, x);
  uselocale(previous);
  return text;
}

// Trailing zeros of a fixed number become blanks; one zero stays after the point.
void blank_trailing_zeros(std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return;
  std::size_t n = text.size();
  while (n > point + 2 && text[n - 1] == '0') text[--n] = ' ';
}

}  // namespace

std::string tolerance_number_text(double x, int width, int decimals, bool no_blank) {
  const double a = std::fabs(x);
  int whole = std::max(width - decimals - (x < 0 ? 2 : 1), 0);
  bool fixed = false;
  if (x < 0 && width <= 5) {
    fixed = true;
  } else if (x >= 0 && width == 5 && x >= 100 && x < 1000) {
    fixed = true;
    decimals = 1;
  } else if (a / std::pow(10.0, whole) < 1 && (x == 0 || a >= std::pow(10.0, -decimals))) {
    fixed = true;
  }
  const int field = no_blank ? width : width + 1;
  std::string text;
  if (fixed && x == 0) {
    text = c_format(no_blank ? "%*.*f" : " %*.*f", width, 1, x);
  } else if (fixed) {
    if (x < 0 && decimals > 0 && (whole == 0 || (whole == 1 && a >= 10) || (whole == 2 && a >= 100))) {
      --decimals;
      if (width < 6 && a >= 100) decimals = 0;
      else if (width < 6 && a >= 10) decimals = 1;
    }
    text = c_format(no_blank ? "%*.*f" : " %*.*f", width, decimals, x);
  } else {
    const int e = std::max(width - (x < 0 ? 1 : 0) - 6, 0);
    const std::string number = format_number(x, x > 0 && e == 0 ? 3 : e + 3, 1);
    const char* lead = x > 0 && e == 0 ? (no_blank ? " " : "  ") : (no_blank ? "" : " ");
    text = lead + number;
  }
  if (fixed && pref_bool(pref_trim_numeric_output)) blank_trailing_zeros(text);
  if (static_cast<int>(text.size()) == field || x == 0) return text;
  if (static_cast<int>(text.size()) < field) return std::string(field - text.size(), ' ') + text;
  return text.substr(0, field);
}

void print_tolerance_number(double x, int width, int decimals, bool no_blank) {
  print_text(tolerance_number_text(x, width, decimals, no_blank).c_str());
}
