#include "lensfiles/lens_rows.h"

#include <cstdarg>
#include <cstdio>

#include "lens/lens_services.h"
#include "lensfiles/lens_channel.h"

bool exact_numbers = false;

std::string long_number(double x) { return lens_services.format_number(x, 2, exact_numbers ? 4 : 0); }

std::string row_text(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string escape_text(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

void emit_row(const std::string& row) { emit_lens_row(row); }

void emit_value_row(const char* keyword, double value) {
  emit_row(row_text("%s %s", keyword, long_number(value).c_str()));
}
