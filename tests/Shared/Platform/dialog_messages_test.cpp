#include <algorithm>
#include <vector>

#include "Platform/CommonDialogs.h"
#include "Platform/DialogMessages.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevProcessValues.h"
#include "qt_test_environment.h"

using namespace platform;

namespace {

class DialogMessagesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    CQevMessages::ResetMessageState();
    ResetProcessValues();
    InstallWin32DialogMessages(L"kerugui");
    handler_ = CQevMessages::GetMessageHandler();
  }
  void TearDown() override {
    CQevMessages::ResetMessageState();
    PlatformTest::TearDown();
  }
  CQevMessages* handler_ = nullptr;
};

TEST_F(DialogMessagesTest, InstallingMakesTheDialogHandlerCurrent) {
  EXPECT_NE(dynamic_cast<CQevWin32DialogMessages*>(handler_), nullptr);
  EXPECT_STREQ(CQevErrors::GetProductName(), L"kerugui");
  EXPECT_EQ(handler_->GetErrorTrailer(false), L"\n\nAn error occurred, the current command has been canceled.\n");
  EXPECT_NE(handler_->GetAssertionString(true).find(L"Select OK to continue the command."), std::wstring::npos);
}

TEST_F(DialogMessagesTest, BoxesTakeScriptedAnswersOrTheirDefault) {
  CQevMessages::AddTestDisplayMessageBoxReturn(7, answer_no);
  testing::internal::CaptureStderr();
  EXPECT_EQ(handler_->DisplayMessageBox(L"Save the lens?", L"KERU", 0x4 | 0x20, 7), answer_no);
  EXPECT_EQ(handler_->DisplayMessageBox(L"Save the lens?", L"KERU", 0x4 | 0x20, 8), answer_yes);
  EXPECT_EQ(handler_->DisplayMessageBox(L"Go on?", L"KERU", 0x1 | 0x100, 9), answer_cancel)
      << "the second button is the default";
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown,
            "KERU: Save the lens? [Yes/No] -> No\n"
            "KERU: Save the lens? [Yes/No] -> Yes\n"
            "KERU: Go on? [OK/Cancel] -> Cancel\n");
}

TEST_F(DialogMessagesTest, AQuestionThatLosesDataTakesTheSafeAnswerWhenNoOneAnswers) {
  const struct {
    Buttons buttons;
    int default_index;
    int answer;
  } cases[] = {
      {Buttons::yes_no_cancel, 0, answer_cancel},
      {Buttons::ok_cancel, 0, answer_cancel},
      {Buttons::yes_no, 0, answer_no},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases)
    EXPECT_EQ(
        message_box(no_window, "Discard the changes?", "KERU", {c.buttons, Icon::question, c.default_index, true}),
        c.answer);
  testing::internal::GetCapturedStderr();
}

// A question whose yes saves over a file writes nothing when no one answers it: it takes No,
// whatever its default button; an answer given still counts. One whose No also drops what is
// unsaved (a changed table, the editor's text) takes Cancel, which writes and drops nothing.
TEST_F(DialogMessagesTest, AQuestionWhoseYesWritesAFileTakesNoWhenNoOneAnswers) {
  BoxStyle style{Buttons::yes_no_cancel, Icon::question, 0};
  style.yes_writes_file = true;
  BoxStyle dropping = style;
  dropping.loses_data = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(message_box(no_window, "The lens has changed. Save it?", "KERU", style), answer_no);
  EXPECT_EQ(message_box(no_window, "Save the changes to parts.cdb?", "KERU", dropping), answer_cancel);
  set_scripted_answer_source([](std::uint32_t, const std::vector<int>&) { return answer_yes; });
  EXPECT_EQ(message_box(no_window, "The lens has changed. Save it?", "KERU", style), answer_yes);
  EXPECT_EQ(message_box(no_window, "Save the changes to parts.cdb?", "KERU", dropping), answer_yes);
  set_scripted_answer_source({});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "KERU: The lens has changed. Save it? [Yes/No/Cancel] -> No\n"
            "KERU: Save the changes to parts.cdb? [Yes/No/Cancel] -> Cancel\n"
            "KERU: The lens has changed. Save it? [Yes/No/Cancel] -> Yes\n"
            "KERU: Save the changes to parts.cdb? [Yes/No/Cancel] -> Yes\n");
}

// A scripted answer is taken only when it names one of the box's buttons: every set with
// every word, the source handed the box's own buttons. Any other word leaves the box its
// default (the first button here).
TEST_F(DialogMessagesTest, AScriptedAnswerCountsOnlyWhenItNamesAButtonOfTheBox) {
  const Buttons sets[] = {Buttons::ok,     Buttons::ok_cancel,    Buttons::abort_retry_ignore,
                          Buttons::yes_no, Buttons::yes_no_cancel, Buttons::retry_cancel};
  const int words[] = {answer_ok, answer_cancel, answer_abort, answer_retry, answer_ignore, answer_yes, answer_no};
  testing::internal::CaptureStderr();
  for (Buttons set : sets) {
    const std::vector<int> buttons = answers_of(set);
    for (int word : words) {
      std::vector<int> handed;
      set_scripted_answer_source([&](std::uint32_t, const std::vector<int>& offered) {
        handed = offered;
        return word;
      });
      const bool names_one = std::find(buttons.begin(), buttons.end(), word) != buttons.end();
      EXPECT_EQ(message_box(no_window, "Go on?", "KERU", {set, Icon::question, 0}), names_one ? word : buttons.front())
          << "set " << static_cast<int>(set) << ", word " << word;
      EXPECT_EQ(handed, buttons);
    }
  }
  set_scripted_answer_source({});
  testing::internal::GetCapturedStderr();
}

// One list answers boxes and dialogs in order: a box takes the next answer when it names one
// of its buttons, in any case, and leaves any other answer for the question it is meant for.
TEST_F(DialogMessagesTest, BoxesTakeTheirButtonsAmongTheDialogAnswersInOrder) {
  set_scripted_answer_source({});
  queue_dialog_answers("NO;/tmp/other.len;yEs");
  const BoxStyle style{Buttons::yes_no_cancel, Icon::question, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(message_box(no_window, "Cannot open x.", "KERU", {Buttons::ok, Icon::warning, 0}), answer_ok);
  EXPECT_EQ(pending_dialog_answers(), 3u) << "an OK box leaves the No for the question it is meant for";
  EXPECT_EQ(message_box(no_window, "Save it?", "KERU", style), answer_no);
  EXPECT_EQ(message_box(no_window, "Save it?", "KERU", style), answer_yes) << "the path is no answer of a box";
  EXPECT_EQ(next_dialog_answer(), std::optional<std::string>("/tmp/other.len"));
  EXPECT_EQ(message_box(no_window, "Save it?", "KERU", style), answer_yes);
  EXPECT_EQ(pending_dialog_answers(), 0u);
  // A list of the boxes' own leaves the dialogs' answers alone.
  queue_dialog_answers("cancel");
  set_scripted_answer_source([](std::uint32_t, const std::vector<int>&) { return 0; });
  EXPECT_EQ(message_box(no_window, "Save it?", "KERU", style), answer_yes);
  EXPECT_EQ(pending_dialog_answers(), 1u);
  set_scripted_answer_source({});
  next_dialog_answer();
  testing::internal::GetCapturedStderr();
}

TEST_F(DialogMessagesTest, ErrorMessagesContinueOrCancel) {
  struct Case {
    bool allow_continue;
    bool use_preset;
    int preset;
    int scripted;  // answer for box id 0; 0 for none
    bool expected;
  };
  const Case cases[] = {
      {true, true, 1, 0, true},                               // preset OK: an OK-only box, then continue
      {true, true, 2, 0, false},                              // preset Cancel
      {true, true, 1, 2, true},                               // the preset wins over what the box answers
      {true, false, 0, 2, false},                             // the user chose Cancel
      {true, false, 0, 1, true},  {true, false, 0, 0, true},  // no script: the default button, OK
      {false, true, 1, 1, false},                             // cancel only, whatever the answers
  };
  for (const Case& c : cases) {
    CQevMessages::ClearTestDisplayMessageBoxReturns();
    if (c.scripted) CQevMessages::AddTestDisplayMessageBoxReturn(0, c.scripted);
    handler_->SetPresetAnswer(c.use_preset, c.preset);
    testing::internal::CaptureStderr();
    EXPECT_EQ(handler_->DisplayErrorMessage(L"It failed.", L"KERU", c.allow_continue), c.expected)
        << c.allow_continue << c.use_preset << c.preset << c.scripted;
    const std::string shown = testing::internal::GetCapturedStderr();
    const bool choice_box = c.allow_continue && !c.use_preset;
    EXPECT_NE(shown.find(choice_box ? "[OK/Cancel]" : "[OK]"), std::string::npos) << shown;
  }
}

TEST_F(DialogMessagesTest, MessageTypesChooseTheIcon) {
  const struct {
    int type;
    Icon icon;
  } cases[] = {{0, Icon::information}, {5, Icon::information}, {1, Icon::warning}, {2, Icon::error}};
  for (const auto& c : cases) {
    const BoxStyle s = decode_box_style(MessageBoxStyleOfType(c.type));
    EXPECT_EQ(s.icon, c.icon) << c.type;
    EXPECT_EQ(s.buttons, Buttons::ok);
  }
  testing::internal::CaptureStderr();
  handler_->DisplayMessage(L"Done.", L"KERU", 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "KERU: Done. [OK] -> OK\n");
}

TEST_F(DialogMessagesTest, SuppressibleDialogIsCentredOnItsOwnerOrTheDesktop) {
  const Rect desktop{0, 0, 1920, 1080};
  const struct {
    Rect owner;
    Point expected;
  } cases[] = {
      {{100, 200, 1100, 900}, {600, 550}},  // owner's centre
      {{0, 0, 1000, 200}, {960, 540}},      // centre 100 below the top, dialog 122 high
      {{0, 0, 900, 700}, {960, 540}},       // centre 450 right of the edge, dialog 480 wide
      {{}, {960, 540}},                     // no owner
  };
  for (const auto& c : cases) EXPECT_EQ(SuppressibleDialogCentre(c.owner, 480, 122, desktop), c.expected);
}

TEST_F(DialogMessagesTest, HeadlessSuppressibleMessageIsShownAgain) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(handler_->DisplaySuppressibleMessage(L"Slow trace.", L"KERU", L"Do not show again", 1, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "KERU: Slow trace. [Do not show again] -> OK\n");
}

}  // namespace
