#include <gtest/gtest.h>

#include "console_fixture.h"

namespace {

using MessageHandler = ConsoleFixture;

TEST_F(MessageHandler, DisplayMessageSendsInformationToStandardOutputAndTheRestToStandardError) {
  struct Case {
    int type;
    const wchar_t* caption;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {0, L"Keru", "Keru: text", ""}, {1, L"Keru", "", "Keru: text"}, {2, L"Keru", "", "Keru: text"},
      {7, nullptr, "", "text"},       {0, nullptr, "text", ""},
  };
  for (const Case& c : cases) {
    out.str("");
    err.str("");
    console.DisplayMessage(L"text", c.caption, c.type);
    EXPECT_EQ(out.str(), c.out) << "type " << c.type;
    EXPECT_EQ(err.str(), c.err) << "type " << c.type;
  }
}

TEST_F(MessageHandler, DisplayMessageExEndsTheTextWithExactlyOneLineFeed) {
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"abc", "K: abc\n"},
      {L"abc\n", "K: abc\n"},
      {L"", "K: "},
  };
  for (const auto& [text, expected] : cases) {
    out.str("");
    console.DisplayMessageEx(text, L"K", 0, true);
    EXPECT_EQ(out.str(), expected);
  }
}

TEST_F(MessageHandler, ConsoleOutputIsUtf8AndKeepsNonAsciiText) {
  console.DisplayMessage(L"Linse \u00e4 \u03bb=0.5876 \u00b5m", L"Keru", 0);
  EXPECT_EQ(out.str(), "Keru: Linse \xc3\xa4 \xce\xbb=0.5876 \xc2\xb5m");
}

// A handler derived from the console one sees the forwarded call of DisplayMessageEx.
TEST_F(MessageHandler, DisplayMessageExGoesThroughTheOverridableDisplayMessage) {
  struct Recorder : CDefaultQevMessages {
    using CDefaultQevMessages::CDefaultQevMessages;
    void DisplayMessage(const wchar_t* text, const wchar_t*, int type) override {
      seen = text;
      seenType = type;
    }
    std::wstring seen;
    int seenType = -1;
  } recorder(out, err, in);
  recorder.DisplayMessageEx(L"abc", L"K", 2, true);
  EXPECT_EQ(recorder.seen, L"abc\n");
  EXPECT_EQ(recorder.seenType, 2);
  EXPECT_EQ(err.str(), "");
}

TEST_F(MessageHandler, MessageBoxTakesItsScriptedAnswerWithoutReadingInput) {
  in.str("1\n");
  CQevMessages::AddTestDisplayMessageBoxReturn(12, 6);
  EXPECT_EQ(console.DisplayMessageBox(L"Save changes?", L"Keru", 0x24, 12), 6);
  EXPECT_EQ(err.str(), "Keru: Save changes?\n");  // ends its line: the next output starts afresh
  EXPECT_EQ(console.DisplayMessageBox(L"Other", nullptr, 0, 13), -1);
  std::string unread;
  in >> unread;
  EXPECT_EQ(unread, "1");
}

TEST_F(MessageHandler, ScriptedAnswersAnswerASequenceOfBoxesInOrder) {
  const std::pair<uint32_t, int32_t> script[] = {{101, 1}, {102, 7}, {103, 2}};
  for (const auto& [id, answer] : script) CQevMessages::AddTestDisplayMessageBoxReturn(id, answer);
  std::vector<int32_t> answers;
  for (const auto& [id, answer] : script)
    answers.push_back(CQevMessages::GetMessageHandler()->DisplayMessageBox(L"?", nullptr, 0, id));
  EXPECT_EQ(answers, (std::vector<int32_t>{1, 7, 2}));
}

TEST_F(MessageHandler, FirstScriptedAnswerOfAnIdStaysUntilRemoved) {
  CQevMessages::AddTestDisplayMessageBoxReturn(7, 1);
  CQevMessages::AddTestDisplayMessageBoxReturn(7, 2);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(7), 1);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(7), 1);
  CQevMessages::RemoveTestDisplayMessageBoxReturn(7);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(7), -1);
  CQevMessages::RemoveTestDisplayMessageBoxReturn(7);
  CQevMessages::AddTestDisplayMessageBoxReturn(7, 2);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(7), 2);
}

TEST_F(MessageHandler, UnsetValueSurvivesClearingTheAnswers) {
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxUnsetValue(), -1);
  CQevMessages::SetTestDisplayMessageBoxUnsetValue(6);
  CQevMessages::AddTestDisplayMessageBoxReturn(1, 3);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(2), 6);
  CQevMessages::ClearTestDisplayMessageBoxReturns();
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxReturn(1), 6);
  EXPECT_EQ(CQevMessages::GetTestDisplayMessageBoxUnsetValue(), 6);
}

TEST_F(MessageHandler, ErrorMessageWithoutContinueAnswersCancelAndReadsNothing) {
  in.str("1");
  console.SetPresetAnswer(true, 49);
  EXPECT_FALSE(console.DisplayErrorMessage(L"Broken", L"Keru", false));
  EXPECT_EQ(err.str(), "Keru: Broken\n");
  char c = 0;
  in >> c;
  EXPECT_EQ(c, '1');
}

TEST_F(MessageHandler, ErrorMessageAnswerComesFromPresetOrInput) {
  struct Case {
    bool usePreset;
    int32_t preset;
    const char* input;
    bool expected;
  };
  const Case cases[] = {
      {true, 49, "", true},                               // preset 1 continues without reading
      {true, 50, "1", false},                             // preset 2 cancels although input says 1
      {false, 49, " \n 1", true},                         // white space skipped before the answer
      {false, 0, "y", false},     {false, 0, "", false},  // a failed read cancels
  };
  for (const Case& c : cases) {
    in.clear();
    in.str(c.input);
    console.SetPresetAnswer(c.usePreset, c.preset);
    EXPECT_EQ(console.DisplayErrorMessage(L"E", nullptr, true), c.expected) << "input '" << c.input << "'";
  }
}

TEST_F(MessageHandler, EachAnswerIsOneTypedCharacterWhateverItsLength) {
  // Answers typed for two questions in turn: a character of several UTF-8 bytes is one
  // answer, so the second question reads the next character typed.
  struct Case {
    const char* input;
    bool first;
    bool second;
  };
  const Case cases[] = {
      {"0\n1\n", false, true},
      {"\xc3\xa9\n1\n", false, true},          // two bytes
      {"\xe2\x82\xac\n1\n", false, true},      // three bytes
      {"\xf0\x9f\x98\x80\n1\n", false, true},  // four bytes
      {"1\xc3\xa9\n", true, false},            // the rest of a line answers the next one
  };
  for (const Case& c : cases) {
    in.clear();
    in.str(c.input);
    EXPECT_EQ(console.DisplayErrorMessage(L"E", nullptr, true), c.first) << c.input;
    EXPECT_EQ(console.DisplayErrorMessage(L"E", nullptr, true), c.second) << c.input;
  }
}

TEST_F(MessageHandler, SuppressibleMessageAddsItsSuffixAndReadsTheAnswer) {
  in.str("1");
  EXPECT_TRUE(console.DisplaySuppressibleMessage(L"Tip", L"Keru", L"Don't show", 0, false));
  EXPECT_EQ(out.str(),
            "Keru: Tip\n\nEnter 1 to suppress the display of this message.\n"
            "Enter any other character continue to display the message.\n");
  in.clear();
  in.str("0");
  EXPECT_FALSE(console.DisplaySuppressibleMessage(L"Tip", L"Keru", L"", 1, false));
}

TEST_F(MessageHandler, AssertionTemplatesCanBeReplacedButTrailersAreFixed) {
  EXPECT_EQ(console.GetAssertionString(false), L"Assertion Failed: %s\n\tAn error occurred during operation.\n");
  EXPECT_EQ(console.GetErrorTrailer(false), L"\n\nAn error occurred, the current operation has been canceled.\n");
  EXPECT_EQ(console.GetErrorTrailer(true),
            L"\n\nAn error occurred during the current command.\n\nEnter 1 to continue operation.\n"
            L"Enter any other character to cancel operation.");
  console.SetAssertionStrings(L"cancel %s", L"continue %s");
  EXPECT_EQ(console.GetAssertionString(false), L"cancel %s");
  EXPECT_EQ(console.GetAssertionString(true), L"continue %s");
}

TEST(MessageHandlerInstallation, ConsoleHandlerIsCurrentUntilAnotherIsInstalled) {
  ResetQevGlobals();
  CQevMessages* initial = CQevMessages::GetMessageHandler();
  ASSERT_NE(dynamic_cast<CDefaultQevMessages*>(initial), nullptr);
  std::ostringstream out, err;
  std::istringstream in;
  CDefaultQevMessages other(out, err, in);
  CQevMessages::SetMessageHandler(&other);
  EXPECT_EQ(CQevMessages::GetMessageHandler(), &other);
  CQevMessages::RestoreDefaultMessageHandler();
  EXPECT_EQ(CQevMessages::GetMessageHandler(), initial);
}

TEST(MessageHandlerInstallation, LibraryConsoleHandlerWritesToTheProcessStandardOutput) {
  ResetQevGlobals();
  testing::internal::CaptureStdout();
  CQevMessages::GetMessageHandler()->DisplayMessage(L"hello", L"Keru", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Keru: hello");
}

struct AutomationProbe : CDefaultQevMessages {
  static bool Automated() { return IsProductBeingAutomated(); }
};

TEST(AutomationGuard, NestedGuardsRestoreTheOuterState) {
  ResetQevGlobals();
  EXPECT_FALSE(AutomationProbe::Automated());
  {
    CQevAutomatingProductToggle outer;
    EXPECT_TRUE(AutomationProbe::Automated());
    {
      CQevAutomatingProductToggle inner;
      EXPECT_TRUE(AutomationProbe::Automated());
    }
    EXPECT_TRUE(AutomationProbe::Automated());
  }
  EXPECT_FALSE(AutomationProbe::Automated());
}

}  // namespace
