#include "msgfile/amo_message_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

const std::string amo_folder = std::string(KERU_BIN_DIR) + "/public/bin/amo/";

amo_messages::message_file read_shipped(const std::string& name) {
  amo_messages::message_file file;
  std::string detail;
  EXPECT_EQ(amo_messages::read_file(amo_folder + name, stamp, file, detail), amo_messages::read_status::ok)
      << name << ": " << detail;
  return file;
}

}  // namespace

TEST(ShippedMessageFiles, TheBuildMakesAllThreeFiles) {
  const auto runtime = read_shipped("kertmsgs.amo");
  EXPECT_EQ(runtime.runtime_message(-168), "Can't find environment definitions.");
  EXPECT_EQ(runtime.runtime_message(-169), "Can't open a required file.");
  EXPECT_EQ(runtime.runtime_message(-4000), runtime.text(0));
  EXPECT_LT(runtime.last_entry(), 4000) << "the program's own messages are negative";

  const auto user = read_shipped("keusmsgs.amo");
  EXPECT_EQ(user.runtime_message(-169), "Can't open a required file.");

  // Every code the compiler reports has its own text; the fatal ones end the run.
  const auto compiler = read_shipped("kemsmsgs.amo");
  for (int code : {-1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10, -11, -12, -13, -14, -19, -20, -21, -22, -24,
                   -25, -26, -28, -29, -30, -31, -32, -33, -34, -35, -36, -37, -38, -39, -40, -41, -42, -43}) {
    const int entry = code + amo_messages::compiler_entry_base;
    EXPECT_NE(compiler.text(entry), compiler.text(0)) << code;
    EXPECT_LT(compiler.level(entry), 8) << code;
  }
  for (int fatal : {-25, -29, -30, -39, -40, -42}) EXPECT_TRUE(compiler.level(fatal + 100) & 1) << fatal;
  // Codes that show the token text have a "%s" for it.
  for (int code : {-34, -38, -41}) EXPECT_NE(compiler.text(code + 100).find("%s"), std::string::npos) << code;

  EXPECT_TRUE(file_exists(std::string(KERU_BIN_DIR) + "/cst"));
}

TEST(ShippedMessageFiles, BuildToolRefusesFaultySources) {
  scratch_folder folder;
  struct case_row {
    const char* kind;
    std::string source;
    int exit_code;
  };
  const std::vector<case_row> cases{
      {"runtime", "-4000, e, \"none\"; -5, w, \"five\";", 0},
      {"runtime", "-5, w, \"no entry zero\";", 8},
      {"runtime", "-4000, e, \"none\"; -5, w, \"a\"; -5, w, \"b\";", 8},
      {"runtime", "-4000, e, \"none\"; 5, w, \"positive\";", 8},
      {"compiler", "-100, 1, \"none\"; -101, 4, \"below\";", 8},
      {"sideways", "-100, 1, \"none\";", 8},
      {"compiler", "-100, 1, \"none\"; -6, 6, \"Unexpected character (%s).\";", 0},
  };
  for (const case_row& c : cases) {
    const std::string source = folder.write("messages.msg", c.source);
    const std::string output = folder.path() + "/out.amo";
    std::remove(output.c_str());
    const program_result run = run_program("kerumsgc", {c.kind, source, output, amo_folder + "kemsmsgs.amo"});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.source << "\n" << run.err;
    EXPECT_EQ(file_exists(output), c.exit_code == 0) << c.source;
  }
  amo_messages::message_file built;
  std::string detail;
  ASSERT_EQ(amo_messages::read_file(folder.path() + "/out.amo", stamp, built, detail), amo_messages::read_status::ok);
  EXPECT_EQ(built.text(-6 + 100), "Unexpected character (%s).");
  EXPECT_EQ(built.level(-6 + 100), 6);
  EXPECT_EQ(built.text(-7 + 100), "none");
}
