#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "shell/program_folders.h"
#include "shell/shell_builtins.h"
#include "base/program_folders.h"

namespace {

class ShellCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("keru_shell_cmd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    private_directory = folder_.string();
  }
  void TearDown() override {
    reset_program_folders();
    std::filesystem::remove_all(folder_);
  }
  std::string output() {
    std::ifstream in(folder_ / "ExecShellCmd.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
};

TEST_F(ShellCommand, OutputGoesToTheFileAndTheExitCodeIsNotReported) {
  EXPECT_EQ(run_shell_command("echo out; echo err >&2; exit 3", 10), 0);
  EXPECT_EQ(output(), "out\nerr\n");
}

TEST_F(ShellCommand, ALongCommandTimesOutAndZeroSecondsNeverWaits) {
  EXPECT_EQ(run_shell_command("sleep 3", 1), 1);
  EXPECT_EQ(run_shell_command("sleep 3", 0), 0);
}

}  // namespace
