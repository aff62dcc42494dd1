#include <gtest/gtest.h>

#include <stdexcept>

#include "console_fixture.h"

namespace {

using ErrorReporter = ConsoleFixture;

TEST_F(ErrorReporter, CaptionIsTheInitialNameUntilTheProgramNamesItself) {
  EXPECT_STREQ(CQevErrors::GetProductName(), L"QevErrors");
  CQevErrors::InitializeErrorHandling(L"kerugui");
  EXPECT_STREQ(CQevErrors::GetProductName(), L"kerugui");
  EXPECT_EQ(CQevErrors::GetErrorHandler(), CQevErrors::GetErrorHandler());
}

TEST_F(ErrorReporter, ReportExceptionFillsKindTextAndPlaceInThatOrder) {
  CQevErrors::GetErrorHandler()->ReportException(L"Main Loop", L"bad allocation", L"std::exception", true);
  EXPECT_EQ(err.str(),
            "QevErrors: Exception Caught: A std::exception was caught (bad allocation)\n"
            "Main Loop did not complete successfully.\n");
}

TEST_F(ErrorReporter, ReportExceptionSlotCases) {
  struct Case {
    const wchar_t* templateText;
    const wchar_t* what;
    const wchar_t* kind;
    const char* expected;
  };
  const Case cases[] = {
      // A null kind is named "exception".
      {L"A %s (%s) in %s", L"text", nullptr, "K: A exception (text) in Place\n"},
      // A "%s" inside the exception's text is text, not a slot for the place.
      {L"A %s (%s) in %s", L"100%s done", L"std::exception", "K: A std::exception (100%s done) in Place\n"},
      {L"A %s (%s) in %s", L"x", L"%s", "K: A %s (x) in Place\n"},
      // Slots missing from the template are appended after a colon.
      {L"A %s (%s)", L"x", L"k", "K: A k (x): Place\n"},
      {L"Failed", L"x", L"k", "K: Failed: k: x: Place\n"},
  };
  CQevErrors::InitializeErrorHandling(L"K");
  for (const Case& c : cases) {
    err.str("");
    CQevErrors::SetExceptionStrings(c.templateText, L"%s");
    CQevErrors::GetErrorHandler()->ReportException(L"Place", c.what, c.kind, true);
    EXPECT_EQ(err.str(), c.expected);
  }
}

TEST_F(ErrorReporter, NarrowReportConvertsUtf8Text) {
  CQevErrors::SetExceptionStrings(L"%s|%s|%s", L"%s");
  const std::runtime_error error("cannot open \xc3\xa4.len");
  CQevErrors::GetErrorHandler()->ReportException(L"kerugui", error.what(), L"std::exception", true);
  EXPECT_EQ(err.str(), "QevErrors: std::exception|cannot open \xc3\xa4.len|kerugui\n");
}

TEST_F(ErrorReporter, WorkbenchTemplatesAsTheProgramSetsThem) {
  CQevErrors::InitializeErrorHandling(L"kerugui");
  CQevErrors::SetExceptionStrings(
      L"Exception Caught: A %s was caught(%s)\n\n(%s) did not complete successfully.\n\n"
      L"You should save your model with a new name, as the system may be unstable.",
      L"%s did not complete successfully, check text window for details.");
  CQevErrors::GetErrorHandler()->ReportException(L"kerugui", L"catch(...)", L"unknown exception", true);
  CQevErrors::GetErrorHandler()->ReportLoggedException(L"Main Loop", true);
  EXPECT_EQ(err.str(),
            "kerugui: Exception Caught: A unknown exception was caught(catch(...))\n\n(kerugui) did not complete "
            "successfully.\n\nYou should save your model with a new name, as the system may be unstable.\n"
            "kerugui: Main Loop did not complete successfully, check text window for details.\n");
}

TEST_F(ErrorReporter, LoggedExceptionWithoutDialogIsAnErrorMessageWithALineFeed) {
  struct Recorder : CDefaultQevMessages {
    using CDefaultQevMessages::CDefaultQevMessages;
    void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) override {
      seen = std::wstring(caption) + L"|" + text;
      seenType = type;
    }
    bool DisplayErrorMessage(const wchar_t*, const wchar_t*, bool) override {
      dialogs++;
      return true;
    }
    std::wstring seen;
    int seenType = -1;
    int dialogs = 0;
  } recorder(out, err, in);
  CQevMessages::SetMessageHandler(&recorder);
  CQevErrors::SetExceptionStrings(L"%s", L"no slot here");
  CQevErrors::GetErrorHandler()->ReportLoggedException(L"Main Loop", false);
  EXPECT_EQ(recorder.seen, L"QevErrors|no slot here: Main Loop\n");
  EXPECT_EQ(recorder.seenType, CQevMessages::eQevError);
  EXPECT_EQ(recorder.dialogs, 0);
}

TEST_F(ErrorReporter, AssertionWithoutContinueShowsItsDetailAndAlwaysThrows) {
  console.SetPresetAnswer(true, 49);
  try {
    CQevErrors::GetErrorHandler()->ReportAssertionFailure(L"/src/Shared/Util\\PathUtil.cpp", 45, L"E", false);
    FAIL() << "no exception";
  } catch (const CQevReportedException& e) {
    EXPECT_STREQ(e.What(), L"CQevErrors::ReportAssertionFailure: Assertion failed.");
  }
  EXPECT_EQ(err.str(),
            "QevErrors: Assertion Failed: ( E ), PathUtil.cpp, 45\n\tAn error occurred during operation.\n\n");
}

TEST_F(ErrorReporter, AssertionWithContinueReturnsWhenTheUserContinues) {
  console.SetPresetAnswer(true, 49);
  EXPECT_NO_THROW(CQevErrors::GetErrorHandler()->ReportAssertionFailure(L"File", 7, L"x > 0", true));
  EXPECT_NE(err.str().find("( x > 0 ), File, 7\n\tAn error occurred during operation.\nEnter 1 to continue"),
            std::string::npos);
  console.SetPresetAnswer(true, 50);
  EXPECT_THROW(CQevErrors::GetErrorHandler()->ReportAssertionFailure(L"File", 7, L"x > 0", true),
               CQevReportedException);
}

TEST_F(ErrorReporter, ErrorReportsThrowOnCancelAndReportErrorThrowAlways) {
  console.SetPresetAnswer(true, 49);
  EXPECT_NO_THROW(CQevErrors::GetErrorHandler()->ReportErrorContinue(L"Slow"));
  EXPECT_THROW(CQevErrors::GetErrorHandler()->ReportErrorThrow(L"Broken"), CQevReportedException);
  EXPECT_EQ(err.str(),
            "QevErrors: Slow\n\nAn error occurred during the current command.\n\nEnter 1 to continue operation.\n"
            "Enter any other character to cancel operation.\n"
            "QevErrors: Broken\n\nAn error occurred, the current operation has been canceled.\n\n");
  console.SetPresetAnswer(false, 0);
  in.str("n");
  EXPECT_THROW(CQevErrors::GetErrorHandler()->ReportErrorContinue(L"Slow"), CQevReportedException);
}

TEST(AssertionExpression, ConditionAndMessageForms) {
  EXPECT_EQ(QevAssertionExpression(L"a == b", L"must match"), L"a == b && \"must match\"");
  EXPECT_EQ(QevAssertionExpression(L"a == b", nullptr), L"a == b");
  EXPECT_EQ(QevAssertionExpression(nullptr, L"failed!"), L"!\"failed!\"");
}

}  // namespace
