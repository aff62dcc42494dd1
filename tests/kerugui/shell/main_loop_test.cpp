#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Messages.h"
#include "QevGlobals/QevErrors.h"
#include "shell/main_loop.h"
#include "shell/pending_actions.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
  void SetUp() override {
    CQevErrors::InitializeErrorHandling(L"kerugui");
    reset_main_loop();
    reset_pending_actions();
  }
  void TearDown() override {
    reset_main_loop();
    reset_pending_actions();
  }
};

TEST_F(MainLoop, AnExceptionInAPassIsReportedAndTheLoopGoesOn) {
  main_loop_running = 1;
  pending_handlers.show_editor = [] { throw std::runtime_error("editor failed"); };
  pending_action = action_show_editor;
  platform::post_message(platform::no_window, platform::msg_user);
  testing::internal::CaptureStderr();
  main_loop_pass();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Main Loop"), std::string::npos) << report;
  EXPECT_NE(report.find("editor failed"), std::string::npos) << report;
  EXPECT_EQ(main_loop_running, 1);
}

}  // namespace
