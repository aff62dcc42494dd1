// The output line: escapes, tabs and wrapping, fields and links, the echo of the pending
// command line, the output file copy and the headless console copy.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ccl/amo_writers.h"
#include "textout_fixture.h"

namespace {

class output_line : public textout_fixture {};

TEST_F(output_line, BlankEscapesAndOrdinaryBackslashes) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"ab\\5c", "ab     c"},
      {"\\0x", "\\0x"},
      {"\\-3x", "\\-3x"},
      {"\\129x", "\\129x"},
      {"a\\99999999999999999999b", "a\\99999999999999999999b"},
      {"tail\\", "tail\\"},
  };
  for (const auto& c : cases) {
    print_text(c.text);
    print_newline();
    EXPECT_EQ(lines(1).back(), c.shown) << c.text;
  }
}

TEST_F(output_line, ATabThatDoesNotFitStartsTheNextLine) {
  print_text((std::string(126, 'x') + "\tz\n").c_str());
  const auto shown = lines(1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], std::string(126, 'x'));
  EXPECT_EQ(shown[1], "    z");
}

TEST_F(output_line, ALineWrapsAtItsWidthAndDropsControlCharacters) {
  print_text((std::string(130, 'y') + "\x01\x7f" + "\n").c_str());
  const auto shown = lines(1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], std::string(128, 'y'));
  EXPECT_EQ(shown[1], "yy");
}

TEST_F(output_line, LinksOpenFieldsOverTheTextThatFollows) {
  ccl_name_index = amo_name_index_bytes({{"history", 96}, {"hist", 96}});
  const std::string text = "see @(history)the list@ now";
  print_text(text.c_str());
  print_text("@( NO_SUCH )x@\n");
  EXPECT_EQ(text, "see @(history)the list@ now");  // the caller's text is left alone
  ASSERT_EQ(lines(1).size(), 1u);
  EXPECT_EQ(lines(1)[0], "see the list nowx");
  EXPECT_EQ(fields(1, 0), (std::vector<field>{{0x4000, 96, 4, 12}, {0x4001, 1, 16, 17}}));

  // In the spreadsheet "@" is a marker of the row painter, printed as it stands.
  output_window = 3;
  print_text("@(history)x@\n");
  EXPECT_EQ(lines(3), (std::vector<std::string>{"@(history)x@"}));
  EXPECT_TRUE(fields(3, 0).empty());
}

TEST_F(output_line, AnUnclosedLinkPrintsItsText) {
  print_text("a@(oops\n");
  EXPECT_EQ(lines(1), (std::vector<std::string>{"a@(oops"}));
  EXPECT_TRUE(fields(1, 0).empty());
}

TEST_F(output_line, FieldsCoverOneCallAndEndAtAWrapOrAnAt) {
  print_text("ab");
  begin_output_field(0x0805, 7);
  print_text("abc");
  print_text(" ");
  begin_output_field(0x0806, 8);
  print_text("de@f\n");
  EXPECT_EQ(lines(1)[0], "ababc def");
  EXPECT_EQ(fields(1, 0), (std::vector<field>{{0x0805, 7, 2, 5}, {0x0806, 8, 6, 8}}));

  print_text(std::string(126, '.').c_str());
  begin_output_field(0x0807, 9);
  print_text("wxyz\n");
  EXPECT_EQ(fields(1, 1), (std::vector<field>{{0x0807, 9, 126, 128}}));
  EXPECT_TRUE(fields(1, 2).empty());
}

TEST_F(output_line, ATextWindowLineHoldsTenFields) {
  for (int k = 0; k < 12; ++k) {
    begin_output_field(k + 1, k);
    print_text("x");
  }
  print_newline();
  EXPECT_EQ(fields(1, 0).size(), 10u);
  EXPECT_EQ(lines(1)[0], std::string(12, 'x'));
}

TEST_F(output_line, EchoOncePerCommandBeforeItsFirstOutput) {
  set_pref_bool(pref_output_echo, 1);
  submit_command_line("glass_list N-BK7");
  begin_output_field(1, 0);
  print_text("first\n");
  print_text("second\n");
  EXPECT_EQ(lines(1), (std::vector<std::string>{"", ">> glass_list N-BK7", "first", "second"}));
  EXPECT_EQ(fields(1, 2), (std::vector<field>{{1, 0, 0, 5}}));  // the field is on the output, not the echo

  submit_command_line("");
  print_text("third\n");
  EXPECT_EQ(lines(1).back(), "third");
  EXPECT_EQ(lines(1).size(), 5u);
}

TEST_F(output_line, PaddedTexts) {
  const struct {
    const char* text;
    int width;
    int right;
    const char* shown;
  } cases[] = {
      {" ab ", 5, 1, "   ab"},  {" ab ", 5, 0, "ab   "}, {"abcdefg", 3, 1, "abc"},
      {"abcdefg", 3, 0, "abc"}, {nullptr, 2, 0, "  "},   {"   ", 3, 1, "   "},
  };
  for (const auto& c : cases) {
    print_text("[");
    print_padded(c.text, c.width, c.right);
    print_text("]\n");
    EXPECT_EQ(lines(1).back(), std::string("[") + c.shown + "]") << (c.text ? c.text : "null");
  }
}

TEST_F(output_line, ALongFormattedTextIsCutToThePrintBuffer) {
  output_window = 3;
  print_formatted("%s", std::string(6000, 'q').c_str());
  print_newline();
  std::size_t total = 0;
  for (const auto& l : lines(3)) total += l.size();
  EXPECT_EQ(total, 4607u);
}

class output_copies : public output_line {
 protected:
  void SetUp() override {
    output_line::SetUp();
    log_file_name =
        (std::filesystem::temp_directory_path() / ("keru_log_" + std::to_string(::getpid()) + ".txt")).string();
  }
  void TearDown() override {
    close_output_file();
    std::filesystem::remove(log_file_name);
    output_line::TearDown();
  }
  std::string log_text() const {
    std::ifstream in(log_file_name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(output_copies, WithOutputTextOffTheLogStillGetsEveryLine) {
  set_pref_bool(pref_output_log, 1);
  ASSERT_TRUE(open_output_file(log_opening::afresh));
  set_pref_bool(pref_output_text, 0);
  print_text("hidden\n\n");
  EXPECT_TRUE(lines(1).empty());
  EXPECT_TRUE(console().empty());
  EXPECT_EQ(log_text(), "hidden\n\n");
}

// Headless, the console receives what text windows 1 and 2 receive, even what page mode or
// a pending value click keeps off the screen; other areas and a disabled output do not.
TEST_F(output_copies, TheConsoleGetsEveryTextWindowLine) {
  set_pref_bool(pref_output_page_mode, 1);
  text_window_switched = true;
  print_text("one\n");
  mouse_busy = true;
  print_text("two\n");
  mouse_busy = false;
  output_window = 2;
  print_text("three\n");
  output_window = 3;
  print_text("sheet\n");
  output_window = 1;
  set_pref_bool(pref_output_enabled, 0);
  print_text("quiet\n");
  EXPECT_EQ(console(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(lines(1), (std::vector<std::string>{"one"}));
}

}  // namespace
