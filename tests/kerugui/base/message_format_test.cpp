// The typed formatter of message texts: a conversion takes its argument only when the kind
// fits, and one it cannot fill safely stays as the text has it.

#include <gtest/gtest.h>

#include "base/message_format.h"

namespace {

TEST(message_format, PrintsUnfittingConversionsAsWritten) {
  const struct {
    const char* format;
    message_args args;
    const char* expected;
  } cases[] = {
      {"Line %d has %5.2f mm in %s", {3, 2.5, "air"}, "Line 3 has  2.50 mm in air"},
      {"%s", {5}, "%s"},
      {"%d and %d", {7}, "7 and %d"},
      {"%f", {7}, "%f"},
      {"%ld items, 100%%", {12}, "12 items, 100%"},
      {"%-4d|%x|%c", {7, 255, 65}, "7   |ff|A"},
      {"%n%p%s", {"t"}, "%n%pt"},
      {"%99999d", {1}, "%99999d"},
      {"%*d", {3, 4}, "%*d"},
      {"tail %", {1}, "tail %"},
      {"%.3e", {1234.5}, "1.234e+03"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_message(c.format, c.args), c.expected) << c.format;
}

}  // namespace
