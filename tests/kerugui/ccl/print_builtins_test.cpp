// Formatted printing from typed lines: the text window (the text-output stand-in), the
// message line, text variables, file slots and the input prompt.
#include "base/status_codes.h"
#include "ccl/messages.h"
#include "ccl/print_compose.h"
#include "general_builtins_fixture.h"
#include "../recording_sink.h"

namespace {

class print_builtins : public general_builtins {
 protected:
  void SetUp() override {
    general_builtins::SetUp();
    message_line().clear();
    ccl_host.show_message_line = [](int kind, const char* text) {
      message_line() += std::to_string(kind) + ":" + text;
    };
  }
  static std::string& message_line() {
    static std::string shown;
    return shown;
  }
  std::string printed(const std::string& line, int status = 0) {
    recorded_output.clear();
    EXPECT_EQ(run(line), status) << line;
    return recorded_output;
  }
};

TEST_F(print_builtins, FormatsEachValueByItsConversion) {
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"printf \"x=%f\", 1.5", "x=1.5"},
      {"printf \"x=%8.3f|\", 1.5", "x=   1.500|"},
      {"printf \"%d\", 1.5", "%d"},
      {"printf \"%f\", 3", "%f"},
      {"printf \"100%%\"", "100%"},
      {"printf \"50%\"", "50%"},
      {"printf \"%d and %d\", 4", "4 and %d"},
      {"printf \"%ld|%5d|%-3x|\", 7, 42, 255", "7|   42|ff |"},
      {"printf \"%c%c\", 65, 7", "A7"},
      {"printf \"%s=%s\", \"key\", \"value\"", "key=value"},
      {"printf \"%#o\", 8", "010"},
      {"prt 3, 2.5, \"abc\"", "  3 2.5 abc\n"},
      {"printf \"a\\tb\\n\"", "a\tb\n"},
      {"printf \"a\\tb\\q\\x41\\101\"", "a\tb\\q\\x41\\101"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(c.line), c.output) << c.line;
}

TEST_F(print_builtins, ConversionsOutsideTheListAreRefused) {
  // The letter after the conversion's at most six characters is the conversion.
  const struct {
    const char* format;
    char letter;
  } cases[] = {{"%-ld", 'l'}, {"%n", 'n'}, {"%*d", '*'}, {"%p", 'p'}, {"%hd", 'h'}, {"%123456d", '6'}};
  for (const auto& c : cases) {
    reports().clear();
    message_line().clear();
    EXPECT_EQ(printed(std::string("printf \"") + c.format + "\", 1", status_prepared), "") << c.format;
    const std::string expected = std::string("Unknown conversion character ") + c.letter + " in the format.";
    EXPECT_TRUE(reported(expected) || message_line().find(expected) != std::string::npos) << c.format;
  }
}

TEST_F(print_builtins, ComposedTextsAreCutNeverOverrun) {
  // The widest conversion the grammar allows still stays within the print buffer.
  const std::string widest = printed("printf \"%99999d\", 5");
  EXPECT_LT(widest.size(), print_buffer_size);
  EXPECT_EQ(widest.find_first_not_of(' '), std::string::npos);
  const std::string long_format(5000, 'x');
  ccl_args = nullptr;  // composed outside a call: no values
  ccl_nargs = 0;
  const composed_text composed = compose_print(long_format + "%d", 0, print_buffer_size - 1);
  EXPECT_EQ(composed.text, long_format.substr(0, print_buffer_size - 1));
}

TEST_F(print_builtins, TextVariablesMessageLinesAndFiles) {
  ASSERT_EQ(run("result_int = sprintf(&short_text, \"%d-%s\", 12, \"ab\")"), 0);
  EXPECT_EQ(result_int(), 0);
  EXPECT_STREQ(text("short_text"), "12-ab");
  ASSERT_EQ(run("result_int = sprintf(&short_text, \"%s\", \"0123456789\")"), 0);
  EXPECT_EQ(result_int(), -17);
  EXPECT_STREQ(text("short_text"), "");
  ASSERT_EQ(run("result_int = sprintf(&short_text, 2.5)"), 0);
  EXPECT_EQ(result_int(), -89);

  ASSERT_EQ(run("message_line \"at %g\", 2.5"), 0);
  EXPECT_EQ(message_line(), "0:at 2.5");
  message_line().clear();
  EXPECT_EQ(run("message_line_kind \"stop\""), status_cancelled);
  EXPECT_EQ(message_line(), "1:stop");

  ASSERT_EQ(run("result_int = fopen(\"" + file_path("out.txt") + "\", \"w\")"), 0);
  const std::string slot = std::to_string(result_int());
  ASSERT_EQ(run("result_int = fprintf(" + slot + ", \"%d %g\\n\", 3, 0.25)"), 0);
  EXPECT_EQ(result_int(), 7);
  ASSERT_EQ(run("fclose(" + slot + ")"), 0);
  std::ifstream in(file_path("out.txt"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "3 0.25");
  ASSERT_EQ(run("result_int = fprintf(8, \"x\")"), 0);
  EXPECT_EQ(result_int(), -162);
}

TEST_F(print_builtins, InputPromptsThroughTheVariablesKind) {
  EXPECT_EQ(run("input(&matrix_a, \"never\")"), -188);
  EXPECT_EQ(run("input(&work_doubles, \"never\")"), -188);
  static std::string asked;
  ccl_prompt_function = [](const char* prompt, const char*, std::string& answer, int) {
    asked = prompt;
    answer = "42.5";
    return 0;
  };
  ASSERT_EQ(run("input(&result_double, \"Value for %d:\", 3)"), 0);
  EXPECT_EQ(result_double(), 42.5);
  EXPECT_NE(asked.find("Value for 3:"), std::string::npos) << asked;
  ccl_prompt_function = [](const char*, const char*, std::string& answer, int) {
    answer = "abc";
    return 0;
  };
  ASSERT_EQ(run("input(&work_text, \"" + std::string(120, 'p') + "\")"), 0);
  EXPECT_STREQ(text("work_text"), "abc");
  EXPECT_EQ(std::string(text("input_prompt")), std::string(80, 'p'));
}

}  // namespace
