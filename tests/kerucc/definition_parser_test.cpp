#include "compiler_reset.h"
#include "cpioutil.h"
#include "definition_parser.h"
#include "lexer.h"
#include "message_table.h"
#include "record_store.h"
#include "source_stack.h"
#include "test_files.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/QevProductVersion.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

struct stored {
  int level;
  std::string text;
  bool operator==(const stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const stored& s) {
  return out << "{" << s.level << ", \"" << s.text << "\"}";
}

// A compiler message file whose every code c reads "E<c>", counted and shown with the
// position; -25 is fatal, and the codes that substitute the token text show it.
std::string write_test_messages(const scratch_folder& folder) {
  std::map<int, amo_messages::message_text> entries{{0, {5, "E?"}}};
  for (int code = -50; code <= -1; ++code) entries[code + 100] = {4, "E" + std::to_string(code)};
  entries[-25 + 100] = {5, "E-25"};
  for (int code : {-34, -38, -41}) entries[code + 100] = {6, "E" + std::to_string(code) + "[%s]"};
  std::string error;
  const std::string path = folder.path() + "/kemsmsgs.amo";
  const auto bytes = amo_messages::build_file(GetProductVersion()->GetVersionBuild(), entries, error);
  EXPECT_EQ(amo_messages::write_file_atomically(path, bytes, error), amo_messages::write_status::ok);
  return path;
}

class DefinitionParser : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { ResetMessageCompiler(); }

  void start() {
    ResetMessageCompiler();
    CPopen_msgfile(write_test_messages(folder));
    // A base whose only text is entry 0's.
    message_table.pool.assign({'n', 'o', 'n', 'e'});
    message_table.set_entry(0, {0, 4, 2});
    clear_user_entries();
    CPset_string_escapes(1);
    CPset_case_folding(1);
    DBTsetup(0, 1, 500);
  }

  // Parses the source; returns the codes reported, in order.
  std::vector<std::string> parse(const std::string& source, const std::string& name = "a_string.ccl") {
    const std::string path = folder.write(name, source);
    EXPECT_EQ(CPpush_source(path, 1), 0);
    testing::internal::CaptureStderr();
    try {
      parse_definitions();
    } catch (const CQevReportedException&) {
      fatal = true;
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    std::vector<std::string> codes;
    const std::regex code(R"(E(-\d+(\[[^\]]*\])?))");
    for (auto m = std::sregex_iterator(printed.begin(), printed.end(), code); m != std::sregex_iterator(); ++m)
      codes.push_back((*m)[1]);
    return codes;
  }

  static stored message(int number) {
    const amo_messages::index_entry entry = message_table.entry(number + 4000);
    return {entry.level,
            std::string(reinterpret_cast<const char*>(message_table.pool.data()) + entry.offset, entry.length)};
  }

  scratch_folder folder;
  bool fatal = false;
};

struct parse_case {
  std::string source;
  std::vector<std::string> errors;
  std::map<int, stored> messages;
};

}  // namespace

TEST_F(DefinitionParser, DefinitionsAndTheirErrors) {
  const std::string text247(247, 'x');
  const std::vector<parse_case> cases{
      {"( 2 * 3 + 1 ) , w , \"seven\" ;", {}, {{7, {1, "seven"}}}},
      {"7, 0, \"a\"; - 3 + 10 : 0 \"b\" ;", {"-33"}, {{7, {0, "b"}}}},
      {"2 - 3 * 4 + 20, e, \"ten\"; - 2 * 3 + 10 : s \"four\";", {}, {{10, {2, "ten"}}, {4, {3, "four"}}}},
      {"#define BASE 10\nBASE + 2, 5, \"twelve\";", {}, {{12, {5, "twelve"}}}},
      {"1 2 , 0 , \"t\" ; 3, 0, \"u\";", {"-22"}, {{3, {0, "u"}}}},
      {"5 , \"t\" ;", {"-36"}, {{5, {0, "t"}}}},
      {"5 , , \"t\" ;", {"-36"}, {{5, {0, "t"}}}},
      {"5 , foo , \"t\" ;", {"-35"}, {{5, {0, "t"}}}},
      {"5 , 64 , \"t\" ;", {"-34[63]"}, {{5, {63, "t"}}}},
      {"5 , 0 ; 6, 0, \"six\";", {"-32"}, {{6, {0, "six"}}}},
      {"5 , ; 6, 0, \"six\";", {"-22"}, {{6, {0, "six"}}}},
      {"501 , 0 , \"t\" ;", {"-38[500]"}, {}},
      {"0 , 0 , \"t\" ;", {"-38[500]"}, {}},
      {"5 , 0 , \"" + text247 + "\" ;", {}, {{5, {0, text247}}}},
      {"5 , 0 , \"" + text247 + "y\" ;", {"-41[247]"}, {{5, {0, std::string(1, '\0')}}}},
      {"5 , 0 , \"\" ;", {}, {{5, {0, std::string(1, '\0')}}}},
      {"5 , 0 , \"t\" 6, 0, \"u\";", {"-37"}, {{5, {0, "t"}}, {6, {0, "u"}}}},
      {"5 , 0 , \"t\"", {"-1"}, {{5, {0, "t"}}}},
      {"5 , 0 , \"t\" ; 6 @ 0, \"u\";", {"-6", "-22"}, {{5, {0, "t"}}}},
      {"// only comments\n/* and */\n#define X 1\n#ifdef X\n#endif\n", {}, {}},
      // The one byte rule of texts: DEL and a carriage return are refused, the string read to
      // its closing quote; a line written with a carriage return before its line feed ends
      // there, as a line feed alone does.
      {"5 , 0 , \"a\x7f b\" ;", {"-48"}, {{5, {0, std::string(1, '\0')}}}},
      {"5 , 0 , \"a\rb\" ;", {"-48"}, {{5, {0, std::string(1, '\0')}}}},
      {"5 , 0 , \"a\r\n  b\" ;", {}, {{5, {0, "a b"}}}},
      {"#define T \"a\x7f b\"\n5 , 0 , T ;", {"-48"}, {{5, {0, std::string(1, '\0')}}}},
      {"#define T \"ab\"\n5 , 0 , T ;", {}, {{5, {0, "ab"}}}},
  };
  for (const parse_case& c : cases) {
    start();
    EXPECT_EQ(parse(c.source), c.errors) << c.source;
    EXPECT_FALSE(fatal);
    for (const auto& [number, expected] : c.messages)
      EXPECT_EQ(message(number), expected) << c.source << " message " << number;
    int highest = 0;
    for (const auto& [number, expected] : c.messages) highest = std::max(highest, number + 4000);
    EXPECT_EQ(message_table.highest, highest) << c.source;
  }
}

TEST_F(DefinitionParser, UndefinedNumbersReadAsEntryZero) {
  parse("17, i, \"seventeen\";");
  EXPECT_EQ(message_table.highest, 4017);
  EXPECT_EQ(message(16), (stored{2, "none"}));
  EXPECT_EQ(message(500), (stored{2, "none"}));
}

TEST_F(DefinitionParser, ARepeatedErrorOnOneLinePrintsOnce) {
  // Two unknown characters on one line give one message; on the next line, another.
  EXPECT_EQ(parse("1, 0, \"a\" @ @\n@ ;"), (std::vector<std::string>{"-6", "-6"}));
}

TEST_F(DefinitionParser, TheSameErrorOnTheSameLineOfAnotherFilePrintsAgain) {
  EXPECT_EQ(parse("1, 0, \"a\" @ ;", "a_string_1.ccl"), (std::vector<std::string>{"-6"}));
  EXPECT_EQ(parse("2, 0, \"b\" @ ;", "a_string_2.ccl"), (std::vector<std::string>{"-6"}));
  EXPECT_EQ(error_count, 2);
}

TEST_F(DefinitionParser, TheThirtyFirstErrorEndsTheRun) {
  std::string source;
  for (int line = 0; line < 40; ++line) source += "x;\n";
  const auto errors = parse(source);
  ASSERT_EQ(errors.size(), 32u);
  EXPECT_EQ(errors.back(), "-25");
  EXPECT_TRUE(fatal);
  EXPECT_EQ(error_count, 31);
}

TEST_F(DefinitionParser, TextsStopWhereTheBudgetLeavesNoRoom) {
  // Each definition that reaches its text costs 4 bytes of budget: after the first one
  // the budget is 262120, so a pool of 262110 bytes takes 9 more bytes but not 10.
  message_table.pool.resize(262110, 'p');
  EXPECT_EQ(parse("1, 0, \"123456789\"; 2, 0, \"x\";"), (std::vector<std::string>{"-31"}));
  EXPECT_EQ(message(1).text, "123456789");
  EXPECT_EQ(message_table.text_budget, 262116);
  start();
  message_table.pool.resize(262110, 'p');
  EXPECT_EQ(parse("1, 0, \"1234567890\";"), (std::vector<std::string>{"-31"}));
  EXPECT_EQ(message_table.highest, 0);
}
