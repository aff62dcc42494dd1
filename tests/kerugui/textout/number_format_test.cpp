// Numbers in the program's styles: the fixed/exponential choice by magnitude, the trimmed
// full-precision style and the round trip, in the C locale whatever the process uses.

#include <clocale>

#include "../comma_locale.h"

#include "textout_fixture.h"

namespace {

struct number_case {
  double x;
  int style;
  int kind;
  int switch_on;  // a preference switch on for the case, or -1
  const char* expected;
};

// Expected texts worked out from the style rules: width, precision and the fixed range.
const number_case number_cases[] = {
    {3.14159265, 0, 0, -1, "   3.141593"},
    {2.5, 0, 0, pref_trim_numeric_output, "   2.5     "},
    {1234.5, 0, 0, -1, " 1.2345e+03"},
    {1234.5, 0, 0, pref_five_place_numeric_output, " 1234.50000"},
    {0.00005, 0, 0, -1, " 5.0000e-05"},
    {0.00005, 0, 2, -1, "   0.000050"},
    {-42, 0, 0, -1, " -42.000000"},
    {3.14159265, 1, 0, -1, "     3.1415926500000"},
    {3.14159265, 2, 0, -1, "3.14159265"},
    {100000, 2, 0, -1, "1.0e+05"},
    {12345.678, 2, 0, -1, "12345.678"},
    {0.00001, 2, 0, -1, "0.00001"},
    {0.0000012, 2, 0, -1, "1.2e-06"},
    {3.14159, 5, 0, -1, "3.1"},
    {3.14159, 5, 1, -1, "3.14e+00"},
    {3.14159, 5, 2, -1, "3.14"},
    {3.14159, 3, 0, -1, "3.14159"},
    {0.1, 2, 4, -1, "0.10000000000000001"},
    {3, 2, 4, -1, "3.0"},
    {0, 0, 4, -1, "    0.000000"},
};

class number_formats : public textout_fixture {
 protected:
  void check_table() {
    for (const number_case& c : number_cases) {
      if (c.switch_on >= 0) set_pref_bool(c.switch_on, 1);
      EXPECT_STREQ(format_number(c.x, c.style, c.kind), c.expected) << c.x << " style " << c.style << " kind " << c.kind;
      if (c.switch_on >= 0) set_pref_bool(c.switch_on, 0);
    }
  }
};

TEST_F(number_formats, EveryStyleAndKindGivesItsText) { check_table(); }

TEST_F(number_formats, ACommaLocaleChangesNothing) {
  if (!use_comma_locale()) GTEST_SKIP() << "no locale with a decimal comma can be had";
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  check_table();
  std::setlocale(LC_ALL, "C");
}

TEST_F(number_formats, AHugeNumberInAPrecisionStyleIsCutToTheBuffer) {
  const std::string text = format_number(1e300, 60, 2);
  EXPECT_EQ(text.size(), 63u);
  EXPECT_EQ(text.rfind("1000000000", 0), 0u);
}

// Zeros of style 0 in the current text window print as a mark where the point would be.
TEST_F(number_formats, ZerosInTheTextWindowShowTheirMark) {
  struct zero_case {
    bool print_zero;
    bool five_place;
    const char* expected;
  };
  const zero_case cases[] = {
      {true, false, "   0.0     "},
      {false, false, "     --    "},
      {false, true, "      --   "},
      {true, true, "    0.0    "},
  };
  for (const zero_case& c : cases) {
    set_pref_bool(pref_print_zero, c.print_zero);
    set_pref_bool(pref_five_place_numeric_output, c.five_place);
    print_number(0.0);
    print_newline();
    EXPECT_EQ(lines(1).back(), c.expected);
    // Still a value a click can take.
    EXPECT_EQ(fields(1, static_cast<int>(lines(1).size()) - 1).size(), 1u);
  }
}

}  // namespace
