#include <gtest/gtest.h>

#include "QevGlobals/QevGlobals.h"

namespace {

class ProcessValues : public ::testing::Test {
 protected:
  void SetUp() override { ResetQevGlobals(); }
  void TearDown() override { ResetQevGlobals(); }
};

TEST_F(ProcessValues, StartEmptyAndReturnWhatWasStored) {
  EXPECT_EQ(GetGlobal_MainThreadId(), 0u);
  EXPECT_EQ(GetMainApplicationWindowHandle(), nullptr);
  EXPECT_EQ(GetRngGlobals(), nullptr);
  EXPECT_EQ(GetSpaceTimeContinuum(), nullptr);
  EXPECT_FALSE(UsingSmallToolBarIcons());

  int window = 0, context = 0;
  auto* rng = reinterpret_cast<CRngGlobals*>(&context + 1);
  SetGlobal_MainThreadId(4242);
  SetMainApplicationWindowHandle(&window);
  SetRngGlobals(rng);
  SetSpaceTimeContinuum(&context);
  SetUsingSmallToolBarIcons(true);
  EXPECT_EQ(GetGlobal_MainThreadId(), 4242u);
  EXPECT_EQ(GetMainApplicationWindowHandle(), &window);
  EXPECT_EQ(GetRngGlobals(), rng);
  EXPECT_EQ(GetSpaceTimeContinuum(), &context);
  EXPECT_TRUE(UsingSmallToolBarIcons());
}

TEST_F(ProcessValues, ResourceIdCountsReturnThePreviousCount) {
  SetLastResourceID(900);
  EXPECT_EQ(IncrementResourceIDCount(7), 0);
  EXPECT_EQ(IncrementResourceIDCount(7), 1);
  EXPECT_EQ(IncrementResourceIDCount(8), 0);
  EXPECT_EQ(IncrementResourceIDCount(7), 2);
  EXPECT_EQ(GetLastResourceID(), 900u);
  ClearResourceIDCount();
  EXPECT_EQ(IncrementResourceIDCount(7), 0);
  EXPECT_EQ(GetLastResourceID(), 0u);
}

}  // namespace
