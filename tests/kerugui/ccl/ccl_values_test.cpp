// Run-time state: context letters, scratch arguments, typed results and the hook run.

#include "ccl_test_support.h"

namespace {

using ccl_values = ccl_fixture;

TEST_F(ccl_values, ContextStack) {
  EXPECT_EQ(ccl_push_context('L'), 0);
  EXPECT_EQ(ccl_push_context('l'), 0);
  EXPECT_EQ(ccl_context_depth, 1);
  EXPECT_STREQ(ccl_context_stack[1].data(), "_l");
  for (char c : {'v', 'o', 'a', 'b'}) EXPECT_EQ(ccl_push_context(c), 0);
  EXPECT_EQ(ccl_context_depth, 5);
  EXPECT_EQ(ccl_push_context('c'), -45);
  EXPECT_EQ(ccl_context_depth, 5);
  for (int k = 0; k < 7; ++k) ccl_pop_context();
  EXPECT_EQ(ccl_context_depth, 0);
  EXPECT_STREQ(ccl_context_stack[0].data(), "_x");
}

// Entering a context says whether it stacked the letter: one already on top is the caller's
// context of before, which popping would take away.
TEST_F(ccl_values, EnteringAContextOnTopStacksNothing) {
  EXPECT_TRUE(ccl_enter_context('L'));
  EXPECT_FALSE(ccl_enter_context('l'));
  EXPECT_EQ(ccl_context_depth, 1);
  EXPECT_TRUE(ccl_enter_context('O'));
  for (char c : {'v', 'a', 'b'}) ccl_push_context(c);
  EXPECT_FALSE(ccl_enter_context('c'));  // the stack is full
  EXPECT_EQ(ccl_context_depth, 5);
  for (int k = 0; k < 5; ++k) ccl_pop_context();
}

TEST_F(ccl_values, ScratchArgumentsStartEmptyAndInOrder) {
  ccl_value** args = reset_scratch_arguments();
  args[3]->type = 2;
  args[3]->value.d = 1.0;
  args = reset_scratch_arguments();
  for (int i = 0; i < ccl_scratch_count; ++i) {
    EXPECT_EQ(args[i], &ccl_scratch_args[i]);
    EXPECT_EQ(args[i]->type, 0);
    EXPECT_EQ(args[i]->value.i, 0);
    EXPECT_EQ(args[i]->dim1, 0);
    EXPECT_EQ(args[i]->dim2, 0);
  }
}

// The checked reader reads a record only as the kind it holds: nothing stays nothing whatever
// bits its value holds, a character is an integer, an array or a text is no number.
TEST_F(ccl_values, NumbersReadOnlyAsTheKindTheyHold) {
  ccl_value leftover{};
  leftover.value.d = 1.1;
  ccl_value whole{};
  whole.type = ccl_type_int;
  whole.value.i = -7;
  ccl_value real{};
  real.type = ccl_type_double;
  real.value.d = 2.5;
  ccl_value letter{};
  letter.type = ccl_type_char;
  letter.value.c = 200;
  ccl_value text = letter;
  text.dim1 = 4;
  const struct {
    const char* what;
    ccl_value value;
    ccl_number number;
  } cases[] = {{"nothing over a real's bits", leftover, std::monostate{}},
               {"an integer", whole, int32_t{-7}},
               {"a real", real, 2.5},
               {"a character", letter, int32_t{200}},
               {"a text", text, std::monostate{}}};
  for (const auto& c : cases) EXPECT_EQ(c.value.number(), c.number) << c.what;
  ccl_operand none{};
  none.value.d = 1.1;
  EXPECT_FALSE(ccl_real_of(none.number()).has_value());
  ccl_operand widened{};
  widened.type = ccl_type_int;
  widened.value.i = 3;
  EXPECT_EQ(ccl_real_of(widened.number()), 3.0);
}

TEST_F(ccl_values, TypedResults) {
  ccl_return_int(-5);
  EXPECT_EQ(ccl_return_type, 1);
  EXPECT_EQ(ccl_return_value.i, -5);
  EXPECT_EQ(ccl_return_double(2.5), 2);
  EXPECT_EQ(ccl_return_type, 2);
  EXPECT_EQ(ccl_return_char('q'), 3);
  EXPECT_EQ(ccl_return_value.c, 'q');
}

TEST_F(ccl_values, HookRunMayReplaceTheStatus) {
  EXPECT_EQ(ccl_call_hook(), -9998);
  static std::string ran;
  ccl_calls.execute_string = [](const char* text, int) {
    ran = text;
    ccl_hook_status = 0;
    return 0;
  };
  EXPECT_EQ(ccl_call_hook_with(-57), -57);  // no hook procedure: nothing runs
  EXPECT_TRUE(ran.empty());
  std::strcpy(ccl_hook_procedure.data(), "on_error");
  EXPECT_EQ(ccl_call_hook_with(-57), 0);
  EXPECT_EQ(ran, "on_error");
}

}  // namespace
