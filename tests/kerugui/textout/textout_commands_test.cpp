// The text output's commands typed as command lines through the built definitions and
// message files: text values, the history, the output file reset and the reports of
// failing lines.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ccl/builtin_registry.h"
#include "textout_fixture.h"
#include "base/program_folders.h"
#include "../sink_answers.h"

namespace {

namespace fs = std::filesystem;

class textout_commands : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    start_print_layer();
    char pattern[] = "/tmp/keru_textout_XXXXXX";
    private_ = mkdtemp(pattern);
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = private_;
    reports().clear();
    record_text_boxes(keep_box);
    ccl_host.show_message_line = [](int, const char* text) { reports().emplace_back(text); };
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ASSERT_EQ(amo_load_messages(), 0);
    set_report_sink(text_output_sink());
    keep_sink_answers();
    connect_text_output();
    register_textout_builtins();
    set_pref_bool(pref_output_echo, 1);
  }
  void TearDown() override {
    stop_print_layer();
    ccl_reset_subsystem();
    fs::remove_all(private_);
  }
  static int keep_box(const char* text) {
    reports().emplace_back(text);
    return 0;
  }
  static std::vector<std::string>& reports() {
    static std::vector<std::string> shown;
    return shown;
  }
  // Types a line and runs it as the main loop does; the line's status.
  static int type(const char* line) {
    submit_command_line(line);
    text_window_switched = true;
    const int status = ccl_compile_line(line);
    refresh_output_window();
    commit_history_line();
    return status;
  }
  std::string private_;
};

// A typed expression shows its value on the message line.
TEST_F(textout_commands, PrintedValuesReadBackByLineAndSlot) {
  // Three lines as a listing prints them; the middle one records no values.
  for (double x : {1.5, 2.5, 3.5}) print_number(x);
  print_newline();
  print_text("no values here\n");
  for (int k = 0; k < 11; ++k) print_number(10 + k);
  print_newline();
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"text_value2(1)", "3.5"},
      {"text_value9(2)", "19.0"},       // the tenth number of the line
      {"text_value_at(2, 3)", "12.0"},  // slot 3 - 1
      {"text_value0(0) + text_value0(4000) + text_value_at(1, 11)", "0.0"},
      {"text_value_rows()", "3"},
      {"text_value_rows_used()", "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(type(c.line), 0) << c.line;
    EXPECT_EQ(reports().back(), c.shown) << c.line;
  }
  // The eleventh number of a line is printed but not recorded.
  EXPECT_NE(area_lines(1)[2].find("20.000000"), std::string::npos);

  text_advance_lines(-1, -1, 0.0);
  type("text_value_rows()");
  EXPECT_EQ(reports().back(), "1");
  type("text_value2(1)");
  EXPECT_EQ(reports().back(), "0.0");
}

TEST_F(textout_commands, TheHistoryListsAndClears) {
  EXPECT_EQ(type("hist"), 0);
  EXPECT_EQ(reports().back(), "The command history is empty.");
  type("print 1");
  type("print 1");
  type("  ?  ");
  EXPECT_EQ(command_history_lines(), (std::vector<std::string>{"print 1", "hist"}));
  EXPECT_EQ(type("history"), 0);
  const auto shown = area_lines(1);
  const std::vector<std::string> tail(shown.end() - 4, shown.end());
  EXPECT_EQ(tail, (std::vector<std::string>{">> history", "Command history:", "hist", "print 1"}))
      << ::testing::PrintToString(shown);
  EXPECT_EQ(type("history_clear"), 0);
  EXPECT_TRUE(command_history_lines().empty());
}

TEST_F(textout_commands, TheOutputFileResetEmptiesTheLog) {
  log_file_name = private_ + "/out.olg";
  set_pref_bool(pref_output_log, 1);
  ASSERT_TRUE(open_output_file(log_opening::emptied));
  print_text("before\n");
  EXPECT_EQ(type("output_file_reset"), 0);
  print_text("after\n");
  std::stringstream text;
  text << std::ifstream(log_file_name).rdbuf();
  EXPECT_EQ(text.str(), "\n>> output_file_reset\nafter\n");

  // With the log off the file goes, and a missing file is no failure.
  close_output_file();
  EXPECT_EQ(type("output_file_reset"), 0);
  EXPECT_FALSE(fs::exists(log_file_name));
  EXPECT_EQ(type("output_file_reset"), 0);
}

TEST_F(textout_commands, AFailedReopeningIsReportedWithTheFileName) {
  log_file_name = private_ + "/gone/out.olg";
  fs::create_directories(private_ + "/gone");
  ASSERT_TRUE(open_output_file(log_opening::emptied));
  fs::remove_all(private_ + "/gone");
  EXPECT_EQ(type("output_file_reset"), -7);
  EXPECT_NE(reports().back().find(log_file_name), std::string::npos) << reports().back();
  EXPECT_FALSE(output_file_open());
}

TEST_F(textout_commands, ATypedLinesCompileErrorNamesNoSourceLine) {
  EXPECT_NE(type("print (1 +"), 0);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back().rfind("Error while compiling\n", 0), 0u) << reports().back();
}

}  // namespace
