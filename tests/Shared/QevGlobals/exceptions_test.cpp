#include <gtest/gtest.h>

#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"

namespace {

TEST(Exceptions, CopiesOwnTheirText) {
  CQevMessageException original(L"usage", CQevMessages::eQevWarning);
  CQevMessageException copy(original);
  original = CQevMessageException(L"changed", CQevMessages::eQevError);
  EXPECT_STREQ(copy.What(), L"usage");
  EXPECT_EQ(copy.Type(), CQevMessages::eQevWarning);
  EXPECT_STREQ(original.What(), L"changed");
  EXPECT_EQ(original.Type(), CQevMessages::eQevError);
}

TEST(Exceptions, NoTextReadsAsEmptyAndCopiesStayEmpty) {
  const CQevMessageException empty;
  CQevMessageException copy(L"x", 1);
  copy = empty;
  EXPECT_STREQ(empty.What(), L"");
  EXPECT_STREQ(copy.What(), L"");
  EXPECT_STREQ(CQevReportedException().What(), L"");
}

TEST(Exceptions, SelfAssignmentKeepsTheText) {
  CQevReportedException reported(L"shown");
  CQevLoggedException logged(L"logged");
  CQevMessageException message(L"message", 2);
  auto& reportedAlias = reported;
  auto& loggedAlias = logged;
  auto& messageAlias = message;
  reported = reportedAlias;
  logged = loggedAlias;
  message = messageAlias;
  EXPECT_STREQ(reported.What(), L"shown");
  EXPECT_STREQ(logged.What(), L"logged");
  EXPECT_STREQ(message.What(), L"message");
  EXPECT_EQ(message.Type(), 2);
}

TEST(Exceptions, CaughtByValueInTheEntryPointOrder) {
  auto classify = [](auto thrower) -> std::wstring {
    try {
      thrower();
    } catch (CQevReportedException) {
      return L"reported";
    } catch (CQevLoggedException e) {
      return std::wstring(L"logged:") + e.What();
    } catch (CQevMessageException e) {
      return std::wstring(L"message:") + e.What();
    }
    return L"none";
  };
  EXPECT_EQ(classify([] { throw CQevReportedException(L"a"); }), L"reported");
  EXPECT_EQ(classify([] { throw CQevLoggedException(L"b"); }), L"logged:b");
  EXPECT_EQ(classify([] { throw CQevMessageException(L"c", 1); }), L"message:c");
}

}  // namespace
