#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Cursor.h"
#include "Platform/Messages.h"
#include "QevGlobals/QevErrors.h"
#include "graphics/sliders.h"
#include "shell/busy_cursor.h"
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
    slider_update_active = 0;
    platform::show_wait_cursor(false);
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

bool busy_in_handler = false;

TEST_F(MainLoop, TheHourglassShowsWhileWorkRunsAndTheArrowOnceTheLoopIsIdle) {
  main_loop_running = 1;
  // A sheet's input runs under the hourglass...
  pending_handlers.sheet_event = [](int) { busy_in_handler = platform::wait_cursor_shown(); };
  pending_action = action_sheet_input;
  perform_pending_action();
  EXPECT_TRUE(busy_in_handler);
  EXPECT_TRUE(platform::wait_cursor_shown());
  // ...which the next idle pass takes away.
  platform::post_message(platform::no_window, platform::msg_user);
  main_loop_pass();
  EXPECT_FALSE(platform::wait_cursor_shown());
  // A slider's live redraw changes neither way.
  slider_update_active = 1;
  set_cursor_busy(1);
  EXPECT_FALSE(platform::wait_cursor_shown());
  slider_update_active = 0;
  set_cursor_busy(1);
  slider_update_active = 1;
  set_cursor_busy(0);
  EXPECT_TRUE(platform::wait_cursor_shown());
  slider_update_active = 0;
  set_cursor_busy(0);
  EXPECT_FALSE(platform::wait_cursor_shown());
}

}  // namespace
