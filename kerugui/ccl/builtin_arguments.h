#pragma once
// How a built-in sees the arguments of its call: typed reads of scalars, texts held within
// their buffers, and arrays as spans over the caller's own storage.

#include <cstddef>
#include <span>
#include <string>

#include "ccl/ccl_values.h"

// Argument i of the current call, or null when the call has fewer.
const ccl_value* builtin_argument(int i);
ccl_value* builtin_argument_mut(int i);

bool is_scalar(const ccl_value* v);
bool is_text(const ccl_value* v);  // a one-dimensional character array
// A scalar as an integer (a double truncated) or as a double; 0 when absent or an array.
int argument_int(int i);
double argument_double(int i);
// The number of elements of an array (rows times columns), 1 for a scalar, 0 when absent.
std::size_t element_count(const ccl_value* v);
// A number the caller wrote in the call itself (not a default or an answer to a prompt).
bool typed_in_call(const ccl_value* v);

// The text of a character array up to its terminator, never past its buffer.
std::string text_of(const ccl_value* v);
// Copies text into a character array, cut to its buffer (the terminator always fits).
void store_text(ccl_value* v, const std::string& text);

// An array argument of the given element type over the caller's storage; anything else
// (missing, a scalar, another type) is an empty span, which the callee sees as too short.
template <typename T>
std::span<T> array_argument(int i, int type) {
  const ccl_value* v = builtin_argument(i);
  if (!v || v->type != type || v->dim1 <= 0 || !v->value.p) return {};
  return {static_cast<T*>(v->value.p), element_count(v)};
}
