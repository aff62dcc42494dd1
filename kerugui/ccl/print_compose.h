#pragma once
// The command language's printf: a format and the call's value arguments composed into a
// text by our own reading of each conversion. Each value is formatted alone, with a C
// format built from the parsed fields and checked against the value's type.

#include <functional>
#include <string>

constexpr std::size_t print_buffer_size = 4608;

// Where a floating value goes when its destination shows numbers apart (the text window):
// the text composed before it, the value, the C format of an explicit conversion (empty
// for a plain one) and the conversion letter. Without it the value is formatted in place.
using number_out = std::function<void(const std::string& before, double value, const std::string& spec, char letter)>;

struct composed_text {
  std::string text;
  int status = 0;  // status_prepared with message -247 prepared for an unknown conversion letter
};

// Composes format with the value arguments from first_value on; the text stays below
// limit characters (cut, never overrun).
composed_text compose_print(const std::string& format, int first_value, std::size_t limit,
                            const number_out& numbers = {});
