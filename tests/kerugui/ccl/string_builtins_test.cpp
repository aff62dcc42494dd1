// The string functions reached from typed lines, on the work texts.
#include "general_builtins_fixture.h"

namespace {

TEST_F(general_builtins, CopiesAndJoinsStayWithinTheTarget) {
  // short_text holds 9 characters and its terminator.
  ASSERT_EQ(run("result_int = strcpy(&short_text, \"123456789\")"), 0);
  EXPECT_EQ(result_int(), 0);
  EXPECT_STREQ(text("short_text"), "123456789");
  ASSERT_EQ(run("result_int = strcpy(&short_text, \"1234567890\")"), 0);
  EXPECT_EQ(result_int(), -17);
  EXPECT_STREQ(text("short_text"), "");

  const struct {
    const char* source;
    const char* expected;
  } strncpy_cases[] = {{"abcdef", "abc456"}, {"ab", "ab"}};
  for (const auto& c : strncpy_cases) {
    std::strcpy(text("work_text"), "123456");
    ASSERT_EQ(run(std::string("result_int = strncpy(&work_text, \"") + c.source + "\", 3)"), 0);
    EXPECT_EQ(result_int(), 0);
    EXPECT_STREQ(text("work_text"), c.expected) << c.source;
  }

  std::strcpy(text("work_text"), "abc");
  ASSERT_EQ(run("result_int = strcat(&work_text, \"def\")"), 0);
  EXPECT_STREQ(text("work_text"), "abcdef");
  ASSERT_EQ(run("result_int = strncat(&work_text, \"ghijk\", 2)"), 0);
  EXPECT_STREQ(text("work_text"), "abcdefgh");
  std::strcpy(text("short_text"), "abcdef");
  ASSERT_EQ(run("result_int = strcat(&short_text, \"xyz\")"), 0);
  EXPECT_EQ(result_int(), 0);
  ASSERT_EQ(run("result_int = strcat(&short_text, \"x\")"), 0);
  EXPECT_EQ(result_int(), -17);
  EXPECT_STREQ(text("short_text"), "abcdefxyz");  // a join that does not fit leaves the target
}

TEST_F(general_builtins, ComparesSearchesAndReadsNumbers) {
  const struct {
    const char* call;
    int expected;
  } cases[] = {
      {"strlen(\"hello\")", 5},          {"strcmp(\"abc\", \"abd\")", -1},  {"strcmp(\"b\", \"abc\")", 1},
      {"strcmp(\"abc\", \"abc\")", 0},   {"stricmp(\"ABC\", \"abc\")", 0},  {"strnicmp(\"ABx\", \"aby\", 2)", 0},
      {"strpos(\"abcdcd\", \"cd\")", 2}, {"strpos(\"abcdcd\", \"x\")", -1}, {"strpos(\"\", \"\")", -1},
      {"strpos(\"abc\", \"\")", 0},      {"atol(\"  -42xyz\")", -42},       {"atol(\"99999999999\")", 2147483647},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("result_int = ") + c.call), 0) << c.call;
    EXPECT_EQ(result_int(), c.expected) << c.call;
  }
  ASSERT_EQ(run("result_double = atof(\" 2.5e3 \")"), 0);
  EXPECT_EQ(result_double(), 2500.0);
}

TEST_F(general_builtins, TokensContinueFromTheirOwnCopy) {
  std::strcpy(text("work_text_2"), "a,,b");
  ASSERT_EQ(run("result_int = strtok(&work_text, &work_text_2, \",\")"), 0);
  EXPECT_EQ(result_int(), 1);
  EXPECT_STREQ(text("work_text"), "a");
  EXPECT_STREQ(text("work_text_2"), "a");  // cut in place, as the C tokenizer does
  // The source changes before the continuation: the tokenizer goes on with what it kept.
  std::strcpy(text("work_text_2"), "zzzz");
  ASSERT_EQ(run("result_int = strtok(&work_text, \"\", \",\")"), 0);
  EXPECT_EQ(result_int(), 1);
  EXPECT_STREQ(text("work_text"), "b");
  ASSERT_EQ(run("result_int = strtok(&work_text, \"\", \",\")"), 0);
  EXPECT_EQ(result_int(), 0);
  EXPECT_STREQ(text("work_text"), "");
}

TEST_F(general_builtins, RowsOfCharacterArrays) {
  // work_text_rows is [20][81]; work_text holds 256, so any row fits it.
  ASSERT_EQ(run("result_int = string_to_row(&work_text_rows, \"second row\", 1)"), 0);
  EXPECT_EQ(result_int(), 0);
  EXPECT_STREQ(text("work_text_rows") + 81, "second row");
  ASSERT_EQ(run("result_int = string_from_row(&work_text, &work_text_rows, 1)"), 0);
  EXPECT_STREQ(text("work_text"), "second row");
  for (const char* r : {"20", "-1"}) {
    std::strcpy(text("work_text"), "kept?");
    ASSERT_EQ(run(std::string("result_int = string_from_row(&work_text, &work_text_rows, ") + r + ")"), 0);
    EXPECT_EQ(result_int(), -17) << r;
    EXPECT_STREQ(text("work_text"), "") << r;
  }
  // A source buffer longer than a row is refused even when its text would fit.
  ASSERT_EQ(run("result_int = string_to_row(&work_text_rows, &work_text, 0)"), 0);
  EXPECT_EQ(result_int(), -17);

  std::strcpy(text("work_text"), "Mixed Case 1");
  ASSERT_EQ(run("strupr &work_text"), 0);
  EXPECT_STREQ(text("work_text"), "MIXED CASE 1");
  ASSERT_EQ(run("strlwr &work_text"), 0);
  EXPECT_STREQ(text("work_text"), "mixed case 1");
}

TEST_F(general_builtins, DateAndTimeAreBoundedByTheTarget) {
  ASSERT_EQ(run("date_time &work_text, \"%Y\""), 0);
  EXPECT_EQ(std::strlen(text("work_text")), 4u);
  EXPECT_GE(std::atoi(text("work_text")), 2024);
  ASSERT_EQ(run("date_time &short_text, \"%Y-%m-%d\""), 0);
  EXPECT_STREQ(text("short_text"), "");  // ten characters do not fit nine
}

}  // namespace
