#include <gtest/gtest.h>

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
  // The start-up command is the parser's value even when it looks like a lens file, and a
  // lower-case option letter is an option of its own, not the start-up command.
  const char* argv[] = {"kerugui", "-S", "open b.len", "c.LEN"};
  command_line_options = declare_program_options(4, const_cast<char**>(argv));
  EXPECT_EQ(command_line_options.startup_command, "open b.len");
  EXPECT_EQ(lens_file_argument(), "c.LEN");
  const char* lens_only[] = {"kerugui", "notes.txt"};
  command_line_options = declare_program_options(2, const_cast<char**>(lens_only));
  EXPECT_EQ(lens_file_argument(), "");
  command_line_options = {};
}

}  // namespace
