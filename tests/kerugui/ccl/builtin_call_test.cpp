// Built-ins called from C: each runs with the call's own command and arguments, the caller's
// are back afterwards whatever the built-in did to them, and a row without a built-in is
// refused.

#include <gtest/gtest.h>

#include <span>

#include "ccl/builtin_call.h"
#include "ccl/call_machinery.h"
#include "ccl/definitions.h"

namespace {

// The tests set the globals ccl_command, ccl_args and ccl_nargs to a known outer call, enter
// another call through ccl_call_builtin or ccl_call_scope, and then check that the outer call is
// back. The built-in used copies what it saw into seen_by_builtin and overwrites all three
// globals, so a missing restore shows. These globals and both tables outlive a test, which is why
// SetUp fills them and TearDown empties them.
constexpr int bad_call_status = -2;
constexpr int row_with_builtin = 2;
constexpr int row_without_builtin = 3;
constexpr int recording_slot = 5;

struct seen_call {
  int command = 0;
  int nargs = 0;
  int first = 0;
};
seen_call seen_by_builtin;

// Records what it was called with, then rewrites the call as a front end does.
int recording_builtin() {
  // The count is tested first so that ccl_args[0] is not read for a call without arguments; -1
  // then stands for the first value.
  seen_by_builtin = {ccl_command, ccl_nargs, ccl_nargs > 0 ? ccl_args[0]->value.i : -1};
  ccl_command = 999;
  ccl_nargs = 0;
  ccl_args = nullptr;
  return 7;
}

class builtin_call : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_builtin_table();
    ccl_builtin_table[recording_slot] = &recording_builtin;
    // Four rows make 0 to 3 valid, so the 4 in the refusal test is the first index past the end.
    ccl_command_rows.assign(4, ccl_command_row{});
    ccl_command_rows[row_with_builtin].builtin_slot = recording_slot;
    outer_value.value.i = 41;
    inner_value.value.i = 17;
    ccl_command = 1;
    ccl_args = outer;
    ccl_nargs = 1;
    seen_by_builtin = {};
  }
  void TearDown() override {
    ccl_command_rows.clear();
    ccl_reset_builtin_table();
    ccl_args = nullptr;
    ccl_nargs = 0;
    ccl_command = 0;
  }
  void expect_caller_back() const {
    EXPECT_EQ(ccl_command, 1);
    EXPECT_EQ(ccl_args, outer);
    EXPECT_EQ(ccl_nargs, 1);
  }

  ccl_value outer_value{};
  ccl_value* outer[1] = {&outer_value};
  ccl_value inner_value{};
  ccl_value* inner[2] = {&inner_value, nullptr};
};

TEST_F(builtin_call, TheRowsBuiltinSeesItsOwnCallAndTheCallersComesBack) {
  EXPECT_EQ(ccl_call_builtin(row_with_builtin, std::span(inner, 2)), 7);
  EXPECT_EQ(seen_by_builtin.command, row_with_builtin);
  EXPECT_EQ(seen_by_builtin.nargs, 2);
  EXPECT_EQ(seen_by_builtin.first, 17);
  expect_caller_back();
}

TEST_F(builtin_call, AGivenBodyRunsAsTheRow) {
  EXPECT_EQ(ccl_call_builtin(row_without_builtin, std::span(inner, 1), recording_builtin), 7);
  EXPECT_EQ(seen_by_builtin.command, row_without_builtin);
  EXPECT_EQ(seen_by_builtin.nargs, 1);
  expect_caller_back();
}

TEST_F(builtin_call, ARowWithoutBuiltinIsRefusedAndNothingRuns) {
  for (const int row : {row_without_builtin, -1, 4}) {
    EXPECT_EQ(ccl_call_builtin(row, std::span(inner, 1)), bad_call_status) << row;
  }
  // A run would have stored the row number, and none of 3, -1 and 4 is 0.
  EXPECT_EQ(seen_by_builtin.command, 0);
  expect_caller_back();
}

TEST_F(builtin_call, AScopePutsTheCallBack) {
  {
    // The inner braces end the scope's lifetime, so its destructor has run before the check.
    const ccl_call_scope scope;
    ccl_command = 5;
    ccl_args = inner;
    ccl_nargs = 2;
  }
  expect_caller_back();
}

}  // namespace
