// Numbers in the program's styles: the fixed/exponential choice by magnitude, the trimmed
// full-precision style and the round trip, in the C locale whatever the process uses.

#include <cmath>
#include <clocale>
#include <limits>
#include <random>

#include "../comma_locale.h"

#include "printf_full_precision.h"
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
      EXPECT_STREQ(format_number(c.x, c.style, c.kind), c.expected)
          << c.x << " style " << c.style << " kind " << c.kind;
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

// The full-precision style is worked out without printf; it must give printf's texts byte
// for byte: every magnitude on both sides of each switch of precision or notation, halfway
// cases that round to even, and texts a file holds read back as numbers.
TEST_F(number_formats, FullPrecisionIsPrintfsTextByteForByte) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e-5,
                                99999.999999,
                                1000,
                                10000,
                                1e5,
                                1e300,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  for (const double edge : {1e-5, 1000.0, 10000.0, 99999.999999, 1.0, 512.0, 1024.0, 65536.0}) {
    double below = edge, above = edge;
    for (int k = 0; k < 4; ++k) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      values.insert(values.end(), {below, above, -below, -above});
    }
  }
  // Exactly halfway between two texts: j / 2^14 has 14 decimals, one more than the 13
  // written below 1000 (0.00006103515625 keeps its even 2, 3 / 2^14 rounds up to ...688);
  // 100000000005 is halfway at eleven digits in the exponential form.
  for (int j = 1; j < 2000; j += 2) values.push_back(j / 16384.0);
  for (int j = 1; j < 2000; j += 2) values.push_back(1024 + j / 4096.0);  // 12 decimals halfway
  for (double tie = 100000000005; tie < 1e12; tie += 1e10) values.push_back(tie);
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> exponent(-9, 9);
  for (int k = 0; k < 100000; ++k) {
    const double x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    values.push_back(x);
    // The same size as a short decimal text, as most table values are.
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 8), x);
    values.push_back(std::strtod(text, nullptr));
  }
  int mismatches = 0;
  for (const double x : values) {
    // A NaN shows without its sign bit, which printf writes as "-nan".
    const std::string expected = full_precision_by_printf(std::isnan(x) ? std::fabs(x) : x);
    char written[full_precision_size];
    const std::string fast(written, write_full_precision(x, written));
    if (fast != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << x << ": " << fast << " against " << expected;
    }
    if (mismatches == 0) {
      EXPECT_STREQ(format_number(x, 2, 0), expected.c_str());
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The listings' fixed form, six places or five, is written without printf: the same text as
// printf's, to the byte, around the edges of the fixed range, at exact halves and on
// seeded random values of every size the range holds.
TEST_F(number_formats, ListingFixedIsPrintfsTextByteForByte) {
  std::vector<double> values = {1e-4, 0.5, 1.0, 999.999999, 999.9999995, 9999.999999, 9999.999995, 0.0000005};
  for (const double edge : {1e-4, 999.999999, 9999.999999, 1.0, 10.0, 100.0, 1000.0}) {
    double below = edge, above = edge;
    for (int k = 0; k < 4; ++k) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      values.insert(values.end(), {below, above});
    }
  }
  // Exactly halfway at six and at five places: j / 2^7 and j / 2^6 have seven and six decimals.
  for (int j = 1; j < 20000; j += 2) values.insert(values.end(), {j / 128.0, j / 64.0});
  std::mt19937_64 random(124);
  std::uniform_real_distribution<double> exponent(-4.2, 4.2);
  for (int k = 0; k < 100000; ++k) {
    const double x = std::pow(10.0, exponent(random));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 9), x);
    values.insert(values.end(), {x, std::strtod(text, nullptr)});
  }
  for (const bool five : {false, true}) {
    set_pref_bool(pref_five_place_numeric_output, five);
    const double high = five ? 9999.999999 : 999.999999;
    int mismatches = 0;
    for (const double v : values) {
      for (const double x : {v, -v}) {
        char expected[64];
        // Outside the fixed range the exponential form is printf's own.
        if ((x != 0 && std::fabs(x) < 1e-4) || std::fabs(x) > high) std::snprintf(expected, sizeof expected, "%11.4e", x);
        else std::snprintf(expected, sizeof expected, five ? "%11.5f" : "%11.6f", x);
        const std::string written = format_number(x, 0, 0);
        if (written != expected && ++mismatches <= 10)
          ADD_FAILURE() << std::hexfloat << x << (five ? " at five places: " : ": ") << written << " against "
                        << expected;
      }
    }
    EXPECT_EQ(mismatches, 0) << (five ? "five places" : "six places");
  }
  set_pref_bool(pref_five_place_numeric_output, 0);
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
