#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace platform;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProcessTest, FinishedChildGivesItsExitCodeAndBothStreamsInTheFile) {
  const std::string out = testing::TempDir() + "child_output.txt";
  SpawnOptions options;
  options.output_file = out;
  options.environment["KERU_TEST_VALUE"] = "42";
  ChildProcess child = spawn_program("sh", {"-c", "echo out $KERU_TEST_VALUE; echo err >&2; exit 3"}, options);
  ASSERT_TRUE(child.started());
  const WaitResult r = wait_program(child, 30);
  EXPECT_EQ(r.outcome, WaitOutcome::finished);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(read_file(out), "out 42\nerr\n");
  std::remove(out.c_str());
}

TEST(ProcessTest, ArgumentsArriveUnchangedWithoutAShell) {
  const std::string out = testing::TempDir() + "child_args.txt";
  SpawnOptions options;
  options.output_file = out;
  ChildProcess child = spawn_program("printf", {"%s|", "a b", "$HOME", "c;d"}, options);
  ASSERT_EQ(wait_program(child, 30).outcome, WaitOutcome::finished);
  EXPECT_EQ(read_file(out), "a b|$HOME|c;d|");
  std::remove(out.c_str());
}

TEST(ProcessTest, ChildPastTheTimeOutIsStillRunning) {
  ChildProcess child = spawn_program("sleep", {"30"});
  ASSERT_TRUE(child.started());
  const pid_t pid = child.pid;
  EXPECT_EQ(wait_program(child, 0.2).outcome, WaitOutcome::still_running);
  EXPECT_EQ(wait_program(child, 0).outcome, WaitOutcome::still_running);
  kill(pid, SIGTERM);
  const WaitResult r = wait_program(child, 30);
  EXPECT_EQ(r.outcome, WaitOutcome::finished);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
}

TEST(ProcessTest, MissingProgramDoesNotStart) {
  ChildProcess child = spawn_program("/nonexistent/keru-tool", {});
  EXPECT_FALSE(child.started());
  EXPECT_EQ(wait_program(child, 1).outcome, WaitOutcome::not_started);
}

}  // namespace

namespace {

TEST(ProcessTest, HeadlessDesktopOpenIsOnlyReported) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(open_with_desktop("https://example.org/help.htm"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "open: https://example.org/help.htm\n");
}

}  // namespace
