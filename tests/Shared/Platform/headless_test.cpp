#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform;

namespace {

TEST(HeadlessTest, LinesFromStandardInputRunInTurnAndTheEndOfInputQuits) {
  const std::string in = testing::TempDir() + "headless_in.txt";
  const std::string out = testing::TempDir() + "headless_out.txt";
  std::ofstream(in, std::ios::binary) << "first line\r\nsecond\n\nlast without end";
  SpawnOptions options;
  options.input_file = in;
  options.output_file = out;
  // Headless even where a display is named.
  options.environment["KERU_HEADLESS"] = "1";
  options.environment["DISPLAY"] = ":99";
  options.environment["QT_QPA_PLATFORM"] = std::nullopt;
  ChildProcess child = spawn_program(HEADLESS_ECHO, {}, options);
  ASSERT_TRUE(child.started());
  const WaitResult r = wait_program(child, 60);
  ASSERT_EQ(r.outcome, WaitOutcome::finished);
  EXPECT_EQ(r.exit_code, 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  // Qt may add notes of its own on standard error; the program's lines come in order.
  EXPECT_NE(text.str().find(">> first line\n>> second\n>> \n>> last without end\nlines 4\n"), std::string::npos)
      << text.str();
}

}  // namespace
