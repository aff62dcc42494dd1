// The evaluator against hand-assembled p-code: operator arithmetic and types, statements,
// variables and their failures.

#include <cmath>

#include "ccl_test_support.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"

namespace {

class pcode_eval : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    give_work_areas();
  }
};

struct arithmetic_case {
  const char* text;
  code expression;
  int status;
  int type;
  double value;
};

TEST_F(pcode_eval, OperatorTable) {
  const arithmetic_case cases[] = {
      {"7 / 2", I(7) + op('o') + I(2), 0, 2, 3.5},
      {"7 % 2", I(7) + op('p') + I(2), 0, 1, 1},
      {"-7 % 2", op('r') + I(7) + op('p') + I(2), 0, 1, -1},
      {"7.5 % 2", D(7.5) + op('p') + I(2), 0, 2, 1.5},
      {"7 / 0", I(7) + op('o') + I(0), -36, 0, 0},
      {"7 % 0.0", I(7) + op('p') + D(0.0), -36, 0, 0},
      {"2 ** 31", I(2) + op('c') + I(31), 0, 2, 2147483648.0},
      {"2 ** 30", I(2) + op('c') + I(30), 0, 1, 1073741824},
      {"(-2) ** 3", group(op('r') + I(2)) + op('c') + I(3), 0, 1, -8},
      {"3 ** 4", I(3) + op('c') + I(4), 0, 1, 81},
      {"46341 ** 2", I(46341) + op('c') + I(2), 0, 2, 2147488281.0},
      {"46340 ** 2", I(46340) + op('c') + I(2), 0, 1, 2147395600},
      {"0 ** -1", I(0) + op('c') + I(-1), -36, 0, 0},
      {"0 ** 0", I(0) + op('c') + I(0), 0, 1, 1},
      {"(-8.0) ** (1/3)", D(-8.0) + op('c') + group(I(1) + op('o') + I(3)), -85, 0, 0},
      {"(-8.0) ** 3.0", D(-8.0) + op('c') + D(3.0), 0, 2, -512.0},
      {"2.0 ** 0.5", D(2.0) + op('c') + D(0.5), 0, 2, std::sqrt(2.0)},
      {"1.5 ** 2", D(1.5) + op('c') + I(2), 0, 2, 2.25},
      {"1 << 32", I(1) + op('Z') + I(32), -185, 0, 0},
      {"1 << 31", I(1) + op('Z') + I(31), 0, 1, -2147483648.0},
      {"-1 >> 28 (logical)", op('r') + I(1) + op('[') + I(28), 0, 1, 15},
      {"1.0 << 2", D(1.0) + op('Z') + I(2), -175, 0, 0},
      {"6 & 3", I(6) + op(']') + I(3), 0, 1, 2},
      {"6 ^ 3", I(6) + op('^') + I(3), 0, 1, 5},
      {"6 | 3", I(6) + op('_') + I(3), 0, 1, 7},
      {"~5", op('~') + I(5), 0, 1, 0},
      {"\\5", code{92} + I(5), 0, 1, -6},
      {"\\5.0", code{92} + D(5.0), -175, 0, 0},
      {"2147483647 + 1 wraps", I(2147483647) + op('q') + I(1), 0, 1, -2147483648.0},
      {"1 + 2 * 3", I(1) + op('q') + I(2) + op('n') + I(3), 0, 1, 7},
      {"10 - 4 - 3 (left to right)", I(10) + op('r') + I(4) + op('r') + I(3), 0, 1, 3},
      {"2.5 < 3", D(2.5) + op('s') + I(3), 0, 1, 1},
      {"3 >= 3", I(3) + op('v') + I(3), 0, 1, 1},
      {"1 == 1 && 0 || 1", I(1) + op('w') + I(1) + op('y') + I(0) + op('z') + I(1), 0, 1, 1},
      {"2.0 && 0.0", D(2.0) + op('y') + D(0.0), 0, 1, 0},
  };
  for (const auto& c : cases) {
    ccl_operand r;
    EXPECT_EQ(eval(c.expression, r), c.status) << c.text;
    if (c.status != 0) continue;
    EXPECT_EQ(r.type, c.type) << c.text;
    const double got = r.type == ccl_type_double ? r.value.d : r.value.i;
    EXPECT_NEAR(got, c.value, 1e-15 * std::fabs(c.value)) << c.text;
  }
}

TEST_F(pcode_eval, NanComparesAsTheProcessorDoes) {
  ccl_operand r;
  const code nan = D(std::nan(""));
  ASSERT_EQ(eval(nan + op('w') + nan, r), 0);
  EXPECT_EQ(r.value.i, 0);
  ASSERT_EQ(eval(nan + op('x') + nan, r), 0);
  EXPECT_EQ(r.value.i, 1);
  ASSERT_EQ(eval(nan + op('s') + D(1.0), r), 0);
  EXPECT_EQ(r.value.i, 0);
}

TEST_F(pcode_eval, LetterThatIsNoOperatorLeavesTheLeftValue) {
  ccl_operand left;
  left.type = ccl_type_int;
  left.value.i = 42;
  ccl_operand right;
  right.type = ccl_type_int;
  right.value.i = 7;
  right.op = 'a';
  EXPECT_EQ(ccl_apply_operator(left, right), 0);
  EXPECT_EQ(left.value.i, 42);
  right.type = ccl_type_double;
  right.value.d = 7.0;
  EXPECT_EQ(ccl_apply_operator(left, right), -175);
}

TEST_F(pcode_eval, PowerOfDoubles) {
  const struct {
    double base, exponent;
    int status;
    double value;
  } cases[] = {
      {0.0, -1.0, -36, 0}, {0.0, 2.5, 0, 0.0},   {0.0, 0.0, 0, 1.0},  {1.0, 1e300, 0, 1.0},
      {5.0, 0.0, 0, 1.0},  {-2.0, 3.0, 0, -8.0}, {-2.0, 0.5, -85, 0}, {9.0, 0.5, 0, 3.0},
  };
  for (const auto& c : cases) {
    double x = c.base;
    EXPECT_EQ(ccl_power(&x, c.exponent), c.status) << c.base << " ** " << c.exponent;
    if (c.status == 0) {
      EXPECT_DOUBLE_EQ(x, c.value) << c.base << " ** " << c.exponent;
    }
  }
}

TEST_F(pcode_eval, SwitchTakesCaseOrDefault) {
  // switch (value) { case 3: r = 30; default: r = 99 } with the table at offset 60.
  const struct {
    code value;
    int expected;
  } cases[] = {{D(3.7), 30}, {I(3), 30}, {I(40000), 99}, {D(1.5e9), 99}, {I(-3), 99}, {D(-0.5), 99}};
  for (const auto& c : cases) {
    code program = declare(1, 0) + code{134} + be16(60) + c.value + code{109};
    const int case3 = static_cast<int>(program.size());
    program = program + statement(assign(local(1, 0), I(30))) + end_code();
    const int other = static_cast<int>(program.size());
    program = program + statement(assign(local(1, 0), I(99))) + end_code();
    program.resize(60, 0);
    program = program + be16(1) + be16(other) + be16(3) + be16(case3);
    ccl_operand r;
    ASSERT_EQ(run(program, r), 0);
    int32_t stored;
    std::memcpy(&stored, ccl_locals[0], 4);
    EXPECT_EQ(stored, c.expected);
  }
}

TEST_F(pcode_eval, AssignmentToVariablesByType) {
  ccl_operand r;
  ASSERT_EQ(run(declare(1, 0) + statement(assign(local(1, 0), D(3.9))) + end_code(), r), 0);
  EXPECT_EQ(r.type, ccl_type_int);
  EXPECT_EQ(r.value.i, 3);
  ASSERT_EQ(
      run(declare(1, 0) + statement(assign(local(1, 0), I(5))) + statement(assign(local(1, 0), D(3e9))) + end_code(),
          r),
      -26);
  int32_t kept;
  std::memcpy(&kept, ccl_locals[0], 4);
  EXPECT_EQ(kept, 5);
  ASSERT_EQ(run(declare(2, 0) + statement(assign(local(2, 0), I(7))) + end_code(), r), 0);
  EXPECT_EQ(r.type, ccl_type_double);
  EXPECT_EQ(r.value.d, 7.0);
  EXPECT_EQ(run(declare(3, 0) + statement(assign(local(3, 0), I(256))) + end_code(), r), -3);
  EXPECT_EQ(run(declare(3, 0) + statement(assign(local(3, 0), I(-1))) + end_code(), r), -3);
  // Compound assignment: x = 10; x -= 4 * 2
  ASSERT_EQ(run(declare(1, 0) + statement(assign(local(1, 0), I(10))) +
                    statement(local(1, 0) + code{0xF2} + I(4) + op('n') + I(2)) + end_code(),
                r),
            0);
  EXPECT_EQ(r.value.i, 2);
}

TEST_F(pcode_eval, IncrementsAndTheirLimits) {
  ccl_operand r;
  // c = 255; ++c fails and c keeps 255
  ASSERT_EQ(
      run(declare(3, 0) + statement(assign(local(3, 0), I(255))) + statement(local(3, 0) + code{65}) + end_code(), r),
      -3);
  EXPECT_EQ(*ccl_locals[0], 255);
  // i = 4; i++ gives 4 and leaves 5; --i gives 4
  ASSERT_EQ(
      run(declare(1, 0) + statement(assign(local(1, 0), I(4))) + statement(local(1, 0) + code{67}) + end_code(), r), 0);
  EXPECT_EQ(r.value.i, 4);
  int32_t now;
  std::memcpy(&now, ccl_locals[0], 4);
  EXPECT_EQ(now, 5);
  ASSERT_EQ(
      run(declare(1, 0) + statement(assign(local(1, 0), I(4))) + statement(local(1, 0) + code{64}) + end_code(), r), 0);
  EXPECT_EQ(r.value.i, 3);
}

TEST_F(pcode_eval, LocalStorageIsAlignedToItsElementSize) {
  ccl_operand r;
  ASSERT_EQ(run(declare(3, 0) + declare(2, 1) + declare(3, 2) + declare_array(2, 3, 5) + end_code(), r), 0);
  const unsigned char* base = ccl_local_stack.data();
  EXPECT_EQ(ccl_locals[0] - base, 0);
  EXPECT_EQ(ccl_locals[1] - base, 8);
  EXPECT_EQ(ccl_locals[2] - base, 16);
  EXPECT_EQ((ccl_locals[3] + 4 - base) % 8, 0);
  EXPECT_EQ(amo_get_u16be(ccl_locals[3]), 5);
  EXPECT_EQ(amo_get_u16be(ccl_locals[3] + 2), 0);
  EXPECT_EQ(ccl_local_top, ccl_locals[3] + 4 + 40 - base);
  EXPECT_EQ(ccl_locals_used, 4);
}

TEST_F(pcode_eval, ArraySubscriptsAreZeroBasedAndChecked) {
  ccl_operand r;
  const code setup = declare_array(1, 0, 3) + statement(assign(local(1, 0, true) + I(0) + code{109}, I(11))) +
                     statement(assign(local(1, 0, true) + I(2) + code{109}, I(33)));
  ASSERT_EQ(
      run(setup + statement(local(1, 0, true) + I(0) + code{109} + op('q') + local(1, 0, true) + D(2.9) + code{109}) +
              end_code(),
          r),
      0);
  EXPECT_EQ(r.value.i, 44);
  EXPECT_EQ(run(setup + statement(local(1, 0, true) + I(3) + code{109}) + end_code(), r), -4);
  EXPECT_EQ(run(setup + statement(local(1, 0, true) + op('r') + I(1) + code{109}) + end_code(), r), -4);
  EXPECT_EQ(run(declare_array(1, 0, 0), r), -70);
  EXPECT_EQ(run(code{130, 5, 0} + I(32001) + code{109, 109}, r), -70);
}

TEST_F(pcode_eval, LocalsBeyondTheStackAreRefused) {
  give_work_areas(16);
  ccl_operand r;
  EXPECT_EQ(run(declare(2, 0) + end_code(), r), 0);
  EXPECT_EQ(run(declare(2, 0) + declare(2, 1) + end_code(), r), -25);
  EXPECT_EQ(run(declare(3, 16) + end_code(), r), -25);
}

// Code read from a file is held to its own bounds and to its variables' storage: a wrong
// type, a scalar used as an array, a switch table, a jump or an operand outside the code
// fails the run with a status instead of reading or writing past either.
TEST_F(pcode_eval, CodeAndVariablesAreHeldToTheirBounds) {
  give_work_areas(4000);
  struct bad_code {
    const char* what;
    code program;
    int status;
  };
  const bad_code cases[] = {
      {"a character at the top of the stack written as a double",
       code{130, 3 | 4, 0} + I(3990) + code{109, 109} + declare(3, 1) + statement(assign(local(2, 1), D(1.0))) +
           end_code(),
       -4},
      {"an integer read as a double", declare(1, 0) + statement(local(2, 0)) + end_code(), -4},
      {"a scalar whose value would become an array header",
       declare(1, 0) + statement(assign(local(1, 0), I(0x70))) +
           statement(assign(local(1, 0, true) + I(28000) + code{109}, I(1))) + end_code(),
       -4},
      {"a switch table past the end of the code", code{134} + be16(0x7FFF) + I(0) + code{109} + end_code(), -2},
      {"a switch table before the start of the code", code{134} + be16(0x8000) + I(0) + code{109} + end_code(), -2},
      {"a switch table whose cases run past the code",
       code{134} + be16(10) + I(3) + code{109} + end_code() + code{0xFF, 0xFF, 0xFF, 0xF0}, -2},
      {"a switch target past the code", code{134} + be16(11) + I(3) + code{109} + end_code() + be16(0) + be16(0x7000),
       -2},
      {"a jump before the start of the code", code{133} + be16(0x8000) + end_code(), -2},
      {"a jump past the end of the code", code{133} + be16(4) + end_code(), -2},
      {"a condition whose jump leaves the code", code{131} + be16(0x7000) + I(0) + code{109} + end_code(), -2},
      {"a constant cut short by the end", code{129, 'b', 2, 0, 0}, -2},
      {"statements without an end", statement(I(1)), -2},
  };
  for (const auto& c : cases) {
    ccl_operand r;
    EXPECT_EQ(run(c.program, r), c.status) << c.what;
  }
}

// A code file may nest what no compiler would emit; the machine stack must not pay for it.
TEST_F(pcode_eval, NestingBeyondAnyCompiledTextIsTooComplex) {
  const struct {
    const char* what;
    code program;
  } cases[] = {
      {"groups", statement(repeated({'|'}, 60000) + I(1) + repeated({125}, 60000)) + end_code()},
      {"negated groups", statement(repeated({'r', '|'}, 30000) + I(1) + repeated({125}, 30000)) + end_code()},
      {"assignments", declare(1, 0) + statement(repeated(local(1, 0) + code{0xFB}, 20000) + I(1)) + end_code()},
      {"subscripts", declare_array(1, 0, 5) +
                         statement(repeated(local(1, 0, true), 30000) + I(0) + repeated({109}, 30000)) + end_code()},
  };
  for (const auto& c : cases) {
    ccl_operand r;
    EXPECT_EQ(run(c.program, r), -63) << c.what;
  }
  // Deeper than the compiler lets a text nest still runs, after the refusals as before them.
  ccl_operand r;
  ASSERT_EQ(eval(repeated({'|'}, 3000) + I(7) + repeated({125}, 3000), r), 0);
  EXPECT_EQ(r.value.i, 7);
}

TEST_F(pcode_eval, LogicalOperatorsEvaluateBothSides) {
  static int calls;
  calls = 0;
  ccl_calls.function = [](int id, ccl_operand& result) {
    ++calls;
    result.type = ccl_type_int;
    result.value.i = id;
    ccl_pc += 1;  // the handler steps over its (here one-byte) argument list
    return 0;
  };
  const code call = code{0x21} + be16(1) + code{109};
  ccl_operand r;
  ASSERT_EQ(eval(I(0) + op('y') + call, r), 0);
  EXPECT_EQ(r.value.i, 0);
  ASSERT_EQ(eval(I(1) + op('z') + call, r), 0);
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(calls, 2);
}

TEST_F(pcode_eval, StatementsJumpAndReturn) {
  // i = 0; loop: if !(i < 5) goto end; i += 2; goto loop; end: return i
  code program = declare(1, 0) + statement(assign(local(1, 0), I(0)));
  const int loop = static_cast<int>(program.size());
  const code test = local(1, 0) + op('s') + I(5);
  const code body = statement(local(1, 0) + code{0xF1} + I(2));
  const int end = loop + 3 + static_cast<int>(test.size()) + 1 + static_cast<int>(body.size()) + 3;
  program = program + code{131} + be16(end) + test + code{109} + body + code{133} + be16(loop) + code{137} +
            local(1, 0) + code{109};
  ccl_operand r;
  ASSERT_EQ(run(program, r), 0);
  EXPECT_EQ(r.value.i, 6);
  EXPECT_EQ(run(code{128}, r), -2);
  EXPECT_EQ(run(statement(I(1) + op('q') + end_code()), r), -10003);
}

TEST_F(pcode_eval, ReturnConvertsToTheProcedureResultType) {
  ccl_function_rows.resize(1);
  ccl_function_rows[0].kind = 2;
  ccl_current_function = 0;
  static code program;
  program = code{137} + I(3) + code{109};
  ccl_code_base = ccl_pc = program.data();
  ccl_operand r;
  ASSERT_EQ(ccl_eval_expression(r), 0);
  EXPECT_EQ(r.type, ccl_type_double);
  EXPECT_EQ(r.value.d, 3.0);
  ccl_function_rows[0].kind = 3;
  program = code{137} + D(300.0) + code{109};
  ccl_code_base = ccl_pc = program.data();
  EXPECT_EQ(ccl_eval_expression(r), -3);
}

TEST_F(pcode_eval, ShowKeepsTheValueInsideNestedRuns) {
  ccl_run_nesting = 2;
  ccl_operand r;
  ASSERT_EQ(run(statement(D(2.5)) + code{138} + end_code(), r), 0);
  EXPECT_EQ(ccl_shown_type, ccl_type_double);
  EXPECT_EQ(ccl_shown_value.d, 2.5);
  EXPECT_TRUE(reports().empty());
  ccl_run_nesting = 0;
  ASSERT_EQ(run(statement(I(12)) + code{138} + end_code(), r), 0);
  ASSERT_EQ(reports().size(), 1u);  // no message file: the fallback text carries the report
  EXPECT_EQ(reports()[0], msg_fallback_text);
}

TEST_F(pcode_eval, ApplicationVariables) {
  const int array = item_general_array_first;
  const int scalar = item_general_int_first;
  ccl_operand r;
  ASSERT_EQ(eval(assign(app_var(2, array, true) + I(2) + code{109}, D(3.5)), r), 0);
  ASSERT_EQ(eval(app_var(2, array, true) + I(2) + code{109}, r), 0);
  EXPECT_EQ(r.value.d, 3.5);
  EXPECT_EQ(*static_cast<double*>(lens_item_address(array, 2, 0)), 3.5);
  EXPECT_EQ(eval(app_var(2, array, true) + I(4000) + code{109}, r), -4);
  ASSERT_EQ(eval(assign(app_var(1, scalar), I(9)), r), 0);
  EXPECT_EQ(*static_cast<int32_t*>(ccl_app_variables[scalar].address), 9);
  EXPECT_EQ(eval(app_var(0, scalar), r), -10001);
  EXPECT_EQ(eval(app_var(1, ccl_app_variable_count), r), -4);
  // Only a type of the element's size reaches it: code may give any type to any row, and a
  // wider one would read or write past the value.
  EXPECT_EQ(eval(app_var(2, scalar), r), -10001);
  EXPECT_EQ(eval(assign(app_var(2, scalar), D(1.0)), r), -10001);
  EXPECT_EQ(eval(app_var(1, array, true) + I(2) + code{109}, r), -10001);
  EXPECT_EQ(eval(app_var(2, item_current_wavelength_plus_1), r), -10001);
  EXPECT_EQ(eval(app_var(1, item_database_byte), r), -10001);
  EXPECT_EQ(eval(app_var(2, computed_variable_base + computed_glass_name), r), -10001);
  ASSERT_EQ(eval(app_var(1, item_current_wavelength_plus_1), r), 0);
  EXPECT_EQ(r.value.i, current_wavelength + 1);
  EXPECT_EQ(*static_cast<int32_t*>(ccl_app_variables[scalar].address), 9);
}

TEST_F(pcode_eval, PermanentVariablesStartFromTheDefinitionFile) {
  auto perm = [](int type, int index, bool subscripted = false) {
    return code{static_cast<unsigned char>(type | 0x10 | (subscripted ? 4 : 0))} + be16(index);
  };
  amo_definition_content c;
  // 0: int array [3] = {10, 20, 30}; 1: double at 16; 2: a damaged header claiming 100 ints.
  c.variable_area = {0, 3, 0, 0, 10, 0, 0, 0, 20, 0,   0, 0, 30, 0, 0, 0,
                     0, 0, 0, 0, 0,  0, 0, 0, 0,  100, 0, 0, 1,  0, 0, 0};
  c.variable_offsets = {0, 16, 24};
  ASSERT_EQ(load_definitions(c), 0);
  ccl_operand r;
  ASSERT_EQ(eval(perm(1, 0, true) + I(1) + code{109}, r), 0);
  EXPECT_EQ(r.value.i, 20);
  ASSERT_EQ(eval(assign(perm(2, 1), D(2.5)), r), 0);
  ASSERT_EQ(eval(perm(2, 1) + op('n') + I(2), r), 0);
  EXPECT_EQ(r.value.d, 5.0);
  ASSERT_EQ(eval(perm(1, 2, true) + I(0) + code{109}, r), 0);
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(eval(perm(1, 2, true) + I(50) + code{109}, r), -4);
  EXPECT_EQ(eval(perm(1, 3), r), -4);
}

TEST_F(pcode_eval, ElementWithoutStorageReadsZeroAndRefusesWrites) {
  // A surface item while no surface array exists: the lens-item hook has no address.
  const ccl_app_variable saved = ccl_app_variables[item_DT];
  ccl_app_variables[item_DT].dim1 = 4;
  ccl_operand r;
  EXPECT_EQ(eval(app_var(2, item_DT, true) + I(1) + code{109}, r), 0);
  EXPECT_EQ(r.value.d, 0.0);
  EXPECT_EQ(eval(assign(app_var(2, item_DT, true) + I(1) + code{109}, D(1.0)), r), -4);
  EXPECT_EQ(eval(app_var(2, item_DT, true) + I(1) + code{109} + code{67}, r), -4);
  ccl_app_variables[item_DT] = saved;
}

TEST_F(pcode_eval, HookProcedureReplacesTheStatusThroughItsVariable) {
  ccl_bind_app_variables();
  std::strcpy(static_cast<char*>(ccl_app_variables[item_ccl_hook_procedure].address), "clear_error");
  ccl_calls.execute_string = [](const char*, int) {
    ccl_operand r;
    return eval(assign(app_var(1, item_ccl_hook_status), I(0)), r);
  };
  EXPECT_EQ(ccl_call_hook_with(-57), 0);
  ccl_hook_procedure[0] = '\0';
  EXPECT_EQ(ccl_call_hook_with(-57), -57);
}

TEST_F(pcode_eval, EscapeCodes) {
  const std::pair<int, int> cases[] = {{'b', 8}, {'t', 9}, {'n', 10}, {'v', 11}, {'f', 12}, {'r', 13}, {'x', 0}};
  for (const auto& [letter, expected] : cases) EXPECT_EQ(ccl_escape_code(letter), expected) << char(letter);
}

}  // namespace
