#include <gtest/gtest.h>

#include <vector>

#include "shell/program_arguments.h"

namespace {

TEST(LensFileArgument, NamesEndingInLensExtensionsOfEitherCase) {
  const std::pair<const char*, bool> cases[] = {
      {"a.len", true}, {"A.LEN", true},   {"lens.Ker", true}, {"/home/u/double.len", true}, {".len", false},
      {"alen", false}, {"a.lens", false}, {"", false},        {"x.len.bak", false},         {"-S", false},
  };
  for (const auto& [argument, expected] : cases) EXPECT_EQ(is_lens_file_argument(argument), expected) << argument;
}

TEST(LensFileArgument, ComesFromTheParsersValues) {
  // The start-up command is the parser's value even when it looks like a lens file.
  const char* argv[] = {"kerugui", "-S", "open b.len", "c.LEN"};
  command_line_options = declare_program_options(4, const_cast<char**>(argv));
  EXPECT_EQ(command_line_options.startup_command, "open b.len");
  EXPECT_EQ(lens_file_argument(), "c.LEN");
  const char* lens_only[] = {"kerugui", "notes.txt"};
  command_line_options = declare_program_options(2, const_cast<char**>(lens_only));
  EXPECT_EQ(lens_file_argument(), "");
  command_line_options = {};
}

TEST(StartupCommandArgument, EitherCaseAndTheFirstOfTwo) {
  struct row {
    std::vector<const char*> argv;
    const char* command;
  };
  const std::vector<row> rows = {
      {{"kerugui", "-s", "lower"}, "lower"},
      {{"kerugui", "-S", "first", "-S", "second"}, "first"},
      {{"kerugui", "-sfirst", "-S", "second"}, "first"},
      {{"kerugui", "-S", "first", "-s", "second", "a.len"}, "first"},
  };
  for (const row& r : rows) {
    command_line_options = declare_program_options(static_cast<int>(r.argv.size()), const_cast<char**>(r.argv.data()));
    EXPECT_EQ(command_line_options.startup_command, r.command) << r.argv[1];
  }
  command_line_options = {};
}

}  // namespace
