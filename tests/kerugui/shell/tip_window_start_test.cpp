// The tip window as the main loop opens it: which tip shows first, and the start number it
// leaves for next time, with a tips file of three lines of which one is empty.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "qt_test_environment.h"
#include "shell/program_folders.h"
#include "shell/tip_window.h"
#include "base/program_folders.h"

namespace {

class tip_start : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::is_headless()) GTEST_SKIP() << "the window would wait for a hand";
    folder_ = std::filesystem::temp_directory_path() / ("keru_tips_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "hlp");
    std::ofstream(folder_ / "hlp" / "ketips.txt") << "First tip\n\nSecond tip\n";
    public_directory = folder_.string();
    reset_tip_window();
  }
  void TearDown() override {
    reset_tip_window();
    reset_program_folders();
    std::filesystem::remove_all(folder_);
  }
  // Opens the window with the presses of the scripted answer; what it showed.
  static std::string shown_with(const std::string& presses) {
    platform::queue_dialog_answer(presses);
    testing::internal::CaptureStderr();
    open_tip_window(false);
    return testing::internal::GetCapturedStderr();
  }
  std::filesystem::path folder_;
};

TEST_F(tip_start, TheTipsAfterTheLastShownComeFirstAndWrapRound) {
  const struct {
    int start;
    const char* presses;
    std::vector<std::string> shown;
    int saved;
  } cases[] = {
      {5, "close", {"First tip"}, 1},  // a number past the two tips starts at the first
      {1, "close", {"Second tip"}, 2},
      {1, "next,close", {"Second tip", "First tip"}, 1},
      {0, "next,next,close", {"First tip", "Second tip", "First tip"}, 1},
  };
  for (const auto& c : cases) {
    start_tip_number = c.start;
    const std::string output = shown_with(c.presses);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), static_cast<long>(c.shown.size())) << output;
    std::size_t at = 0;
    for (const std::string& tip : c.shown) {
      at = output.find(": " + tip + "\n", at);
      ASSERT_NE(at, std::string::npos) << c.start << " " << c.presses << ": " << tip << " in\n" << output;
      ++at;
    }
    EXPECT_EQ(start_tip_number, c.saved) << c.start << " " << c.presses;
  }
}

}  // namespace
