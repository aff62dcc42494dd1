#include "lensfiles/lens_rows.h"

#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>

#include "textout/textout.h"
#include "lensfiles/lens_channel.h"

std::string row_number(double x) { return round_trip_number(x); }

double written_value(double stored, double (*to_file)(double), double (*from_file)(double)) {
  const double value = to_file(stored);
  // Both conversions round once each, so the values that give the stored one back lie within
  // a few steps of the converted value; of those the shortest to write (51.5, not
  // 51.50000000000001).
  double best = value;
  std::size_t best_length = SIZE_MAX;
  double up = value, down = value;
  for (int step = 0; step < 8; ++step) {
    for (const double candidate : {up, down}) {
      // Most candidates do not give the stored value back: only those that do are written.
      if (from_file(candidate) != stored) continue;
      const std::size_t length = row_number(candidate).size();
      if (length < best_length) {
        best = candidate;
        best_length = length;
      }
    }
    up = std::nextafter(up, HUGE_VAL);
    down = std::nextafter(down, -HUGE_VAL);
  }
  return best;
}

std::string row_text(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void emit_row(const std::string& row) { emit_lens_row(row); }

void emit_value_row(const char* keyword, double value) {
  emit_row(row_text("%s %s", keyword, row_number(value).c_str()));
}
