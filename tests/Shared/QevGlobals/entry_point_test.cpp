#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "console_fixture.h"

namespace {

using EntryPoint = ConsoleFixture;

TEST_F(EntryPoint, EachKindOfFailureIsShownOnceInItsOwnWay) {
  struct Case {
    std::function<void()> body;
    const char* err;
  };
  const Case cases[] = {
      {[] { throw CQevReportedException(L"already shown"); }, ""},
      {[] { throw CQevLoggedException(L"in the log"); },
       "K: Main Loop did not complete successfully, check message log for details.\n"},
      {[] { throw CQevMessageException(L"\nToo many arguments\n\nUsage: k", 1); },
       "K: \nToo many arguments\n\nUsage: k\n"},
      {[] { throw std::runtime_error("bad lens"); },
       "K: Exception Caught: A std::exception was caught (bad lens)\nMain Loop did not complete successfully.\n"},
      {[] { throw 42; },
       "K: Exception Caught: A unknown exception was caught (catch(...))\nMain Loop did not complete successfully.\n"},
  };
  CQevErrors::InitializeErrorHandling(L"K");
  for (const Case& c : cases) {
    err.str("");
    EXPECT_FALSE(QevRunEntryPoint(L"Main Loop", c.body));
    EXPECT_EQ(err.str(), c.err);
  }
  EXPECT_EQ(out.str(), "");
}

TEST_F(EntryPoint, InformationMessageGoesToStandardOutputAndCompletedBodyReturnsTrue) {
  EXPECT_FALSE(QevRunEntryPoint(L"x", [] { throw CQevMessageException(L"done", 0); }));
  EXPECT_EQ(out.str(), "QevErrors: done\n");
  int runs = 0;
  EXPECT_TRUE(QevRunEntryPoint(L"x", [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

}  // namespace
