#include <gtest/gtest.h>

#include <string>

#include "shell/pending_actions.h"

namespace {

// Records what the actions did, and plays an open spreadsheet level stack.
std::string performed;
int levels = 0;
int cancel_answer = 0;
int requested_by_sheet_event = 0;

class PendingActions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_pending_actions();
    performed.clear();
    levels = 0;
    cancel_answer = 0;
    requested_by_sheet_event = 0;
    pending_handlers.sheet_event = [](int kind) {
      performed += "event" + std::to_string(kind) + " ";
      if (requested_by_sheet_event) pending_action = requested_by_sheet_event;
    };
    pending_handlers.close_sheet_level = [] {
      performed += "close ";
      if (levels > 0) --levels;
    };
    pending_handlers.cancel_sheet_level = [] { return cancel_answer; };
    pending_handlers.current_sheet_level = [] { return levels; };
    pending_handlers.show_editor = [] { performed += "editor "; };
    pending_handlers.goto_sheet_field = [] { performed += "goto "; };
    pending_handlers.queue_quit_line = [] { performed += "quit "; };
    pending_handlers.open_pending_sheet_level = [] { performed += "open "; };
  }
  void TearDown() override { reset_pending_actions(); }
};

TEST_F(PendingActions, ASheetEventActionLaterInTheOrderRunsInTheSamePass) {
  requested_by_sheet_event = action_close_level;
  pending_action = action_sheet_event;
  perform_pending_action();
  EXPECT_EQ(performed, "event106 close ");
  EXPECT_EQ(pending_action, 0);
}

TEST_F(PendingActions, AnActionEarlierInTheOrderIsNotKept) {
  // 107 is tested before 106: a 107 that the 106 event asks for has been passed already.
  requested_by_sheet_event = action_sheet_input;
  pending_action = action_sheet_event;
  perform_pending_action();
  EXPECT_EQ(performed, "event106 ");
  EXPECT_EQ(pending_action, 0);
}

TEST_F(PendingActions, QuitQueuesTheQuitLine) {
  pending_action = action_quit;
  perform_pending_action();
  EXPECT_EQ(performed, "quit ");
  EXPECT_EQ(pending_action, 0);
}

TEST_F(PendingActions, ClosingSeveralLevelsTakesOnePassEach) {
  levels = 3;
  pending_action = action_close_levels + 3;
  int passes = 0;
  do {
    perform_pending_action();
    ++passes;
  } while (pending_action != 0 && passes < 10);
  EXPECT_EQ(levels, 0);
  EXPECT_EQ(performed, "close close close ");
  EXPECT_EQ(passes, 4);  // the first pass only sets the count
}

TEST_F(PendingActions, NoLevelCountClosesOnce) {
  levels = 2;
  pending_action = action_close_levels;
  perform_pending_action();
  perform_pending_action();
  EXPECT_EQ(performed, "close ");
  EXPECT_EQ(pending_action, 0);
}

TEST_F(PendingActions, CancellingAllLevelsClosesThenCancelsTheLast) {
  levels = 3;
  pending_action = action_cancel_all_levels;
  cancel_answer = 0;
  for (int pass = 0; pass < 10 && pending_action != 0; ++pass) perform_pending_action();
  EXPECT_EQ(levels, 0);
  EXPECT_EQ(performed, "close close close ");
}

TEST_F(PendingActions, CancelAnswersDecideTheLevel) {
  const std::pair<int, const char*> cases[] = {{1, "close "}, {0, "close "}, {-9999, ""}, {5, ""}};
  for (const auto& [answer, expected] : cases) {
    performed.clear();
    levels = 1;
    cancel_answer = answer;
    pending_action = action_cancel_level;
    perform_pending_action();
    EXPECT_EQ(performed, expected) << answer;
    EXPECT_EQ(pending_action, 0) << answer;
  }
}

TEST_F(PendingActions, OpeningALevelAboveAnotherTellsItFirstAndTriesOnceMore) {
  levels = 1;
  pending_action = action_open_level;
  perform_pending_action();
  EXPECT_EQ(performed, "event4098 open event4098 open ");
  performed.clear();
  pending_handlers.open_pending_sheet_level = [] {
    performed += "open ";
    pending_action = 0;
  };
  pending_action = action_open_level;
  perform_pending_action();
  EXPECT_EQ(performed, "event4098 open ");
}

}  // namespace
