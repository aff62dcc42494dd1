// How a question ends when it is asked in the input box (a cell's activation or a window's
// menu runs, no choice list): the answer or Cancel, the activation's question count, and
// button-bar mode over on either outcome.

#include <gtest/gtest.h>

#include <string>

#include "Platform/CommonDialogs.h"
#include "base/status_codes.h"
#include "ccl/runtime_host.h"
#include "lens/preferences.h"
#include "shell_windows_fixture.h"
#include "shell/button_bar.h"
#include "shell/main_loop.h"
#include "shell/modal_interaction.h"
#include "shell/sheet_level_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_popup_menus.h"
#include "textout/textout.h"

namespace {

class question : public shell_windows_test {
 protected:
  void SetUp() override {
    shell_windows_test::SetUp();
    ccl_host.interaction_active = &interaction_active;
    main_loop_running = 1;
  }
  void TearDown() override {
    text_event_running = 0;
    text_menu_active = 0;
    interaction_mode = 0;
    main_loop_running = 0;
    shell_windows_test::TearDown();
  }
  // The box answered with typed (empty: cancelled); the answer starts as "kept".
  static std::pair<int, std::string> ask(const std::string& typed) {
    platform::queue_dialog_answer(typed);
    std::string answer = "kept";
    testing::internal::CaptureStderr();
    const int result = modal_interaction_loop("name: ", &answer, nullptr, question_empty_allowed);
    testing::internal::GetCapturedStderr();
    return {result, answer};
  }
};

// Each question a cell's activation asks raises its count by one however it ends, so that
// the level can tell a second question of the same activation from the first.
TEST_F(question, EveryEndOfAQuestionAtACellRaisesTheActivationsCount) {
  struct row {
    const char* typed;
    int result;
    const char* answer;
    int count;
  };
  const row rows[] = {
      {"abc", 0, "abc", 2}, {"", status_cancelled, "kept", 3}, {" \"q\" ", 0, "q", 4},  // trimmed as a typed answer
  };
  text_event_running = 1;
  for (const row& r : rows) {
    const auto [result, answer] = ask(r.typed);
    EXPECT_EQ(result, r.result) << r.typed;
    EXPECT_EQ(answer, r.answer) << r.typed;
    EXPECT_EQ(text_event_running, r.count) << r.typed;
    EXPECT_EQ(interaction_active, 0) << r.typed;
  }
}

TEST_F(question, AWindowMenusQuestionCountsNothing) {
  text_menu_active = 1;
  EXPECT_EQ(ask("abc").first, 0);
  EXPECT_EQ(text_event_running, 0);
}

// A bar button's command that asks in the box leaves button-bar mode when its question
// ends, answered or cancelled.
TEST_F(question, ButtonBarModeEndsWithTheQuestion) {
  text_menu_active = 1;
  for (const char* typed : {"abc", ""}) {
    interaction_mode = interaction_button_bar;
    ask(typed);
    EXPECT_EQ(interaction_mode, 0) << typed;
  }
}

}  // namespace
