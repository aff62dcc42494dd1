// The answer typed into the one-line input box.

#include <gtest/gtest.h>

#include "shell/input_line_dialog.h"

namespace {

TEST(InputLine, BlanksAndOnePairOfQuotesGo) {
  struct row {
    const char* line;
    const char* answer;
  };
  const row rows[] = {
      {"  0.5\t", "0.5"}, {"\"a b\"", "a b"}, {"\"\"x\"\"", "\"x\""}, {"\"ends in \\\"", "ends in \\\""}, {"   ", ""},
  };
  for (const row& r : rows) EXPECT_EQ(trim_input_line(r.line), r.answer) << r.line;
}

}  // namespace
