#pragma once
// The format argument of the formatted built-ins: a text, or a message number whose text
// is the format (-9998 the prepared message text, -9999 message -39).

#include <string>

#include "ccl/ccl_values.h"

struct format_source {
  std::string text;
  int kind = 0;  // the message's severity when the format came from a message, else 0
};

// The format of argument i with its escapes decoded; a text variable keeps the decoded
// text, as the original format did. False when the argument is no usable format.
bool read_format_argument(int i, format_source& out);
