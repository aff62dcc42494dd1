#include "ccl/builtin_arguments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const ccl_value* builtin_argument(int i) { return builtin_argument_mut(i); }

ccl_value* builtin_argument_mut(int i) { return i >= 0 && i < ccl_nargs && ccl_args ? ccl_args[i] : nullptr; }

bool is_scalar(const ccl_value* v) { return v && v->dim1 == 0; }

bool is_text(const ccl_value* v) { return v && v->type == ccl_type_char && v->dim1 > 0 && v->dim2 == 0 && v->value.p; }

int argument_int(int i) {
  const ccl_value* v = builtin_argument(i);
  if (!is_scalar(v)) return 0;
  switch (v->type) {
    case ccl_type_double:
      return std::isfinite(v->value.d) && std::fabs(v->value.d) < 2147483648.0 ? static_cast<int>(v->value.d) : 0;
    case ccl_type_char: return v->value.c;
    default: return v->value.i;
  }
}

double argument_double(int i) {
  const ccl_value* v = builtin_argument(i);
  if (!is_scalar(v)) return 0.0;
  switch (v->type) {
    case ccl_type_double: return v->value.d;
    case ccl_type_char: return v->value.c;
    default: return v->value.i;
  }
}

std::size_t element_count(const ccl_value* v) {
  if (!v) return 0;
  if (v->dim1 <= 0) return 1;
  return static_cast<std::size_t>(v->dim1) * static_cast<std::size_t>(v->dim2 > 0 ? v->dim2 : 1);
}

bool typed_in_call(const ccl_value* v) { return v && v->origin == 0; }

std::string text_of(const ccl_value* v) {
  if (!v || v->type != ccl_type_char || v->dim1 <= 0 || !v->value.p) return {};
  const char* text = static_cast<const char*>(v->value.p);
  return std::string(text, strnlen(text, element_count(v)));
}

void store_text(ccl_value* v, const std::string& text) {
  if (!is_text(v)) return;
  char* target = static_cast<char*>(v->value.p);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(v->dim1) - 1);
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}
