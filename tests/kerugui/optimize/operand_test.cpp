// Operand definitions compiled and printed back, and the arithmetic of the two terms and of
// the error function, against values worked by hand.
#include <cmath>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "lens_entry_fixture.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"

namespace {

class operand_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
          "PY 0", "END 3"});
    ASSERT_EQ(run("OPE NEW"), 0);
  }

  static int compile(const char* text, operand_node& a, operand_node& b) {
    return compile_operand_definition(a, b, text);
  }
  static int compile(const char* text) {
    operand_node a{}, b{};
    return compile(text, a, b);
  }
};

TEST_F(operand_test, DefinitionsCompileOrAreRefused) {
  struct definition_case {
    const char* text;
    int status;
  };
  const definition_case cases[] = {
      {"EFL", 0},
      {"-EFL", 0},
      {"+2", 0},
      {"EFL ** 2", 0},
      {"R50", 0},
      {"1E-123", 0},
      {"2.5e+3", 0},
      {"", opt_bad_definition},
      {"*EFL", opt_bad_definition},
      {"EFL SA", opt_bad_definition},
      {"EFL - SA - 1", opt_bad_definition},
      {".", opt_bad_definition},
      {"1E", opt_bad_definition},
      {"1E+", opt_bad_definition},
      {"1E1234", opt_bad_definition},
      {"1E400", opt_bad_definition},
      {"EFL * 9E999", opt_bad_definition},
      {"1E-400", 0},
      {"\"EFL\"", opt_bad_definition},
      {"123456789012345678901234567890123456789012", opt_bad_definition},
      {"NOSUCH", opt_bad_definition},
      {"R51", status_prepared},
      {"1 / (2)", opt_bad_definition},
  };
  for (const definition_case& c : cases) EXPECT_EQ(compile(c.text), c.status) << "\"" << c.text << "\"";
}

TEST_F(operand_test, NumbersKeepTwelveDigitsAndTextFormReadsBack) {
  operand_node a{}, b{};
  ASSERT_EQ(compile("1.23456789012345", a, b), 0);
  EXPECT_EQ(a.kind, 8);
  EXPECT_DOUBLE_EQ(a.value, 1.23456789012);
  const char* texts[] = {"-EFL", "EFL**2", "R7/SA", "2.5-R0", "GIH<3.0", "MAG>1.0"};
  for (const char* text : texts) {
    ASSERT_EQ(store_operand(1, 0, text, 1.0, "t"), 0) << text;
    const std::string back = operand_definition_text(0);
    operand_node a2{}, b2{};
    ASSERT_EQ(compile(back.c_str(), a2, b2), 0) << back;
    const operand_node& a1 = operand_nodes[0];
    const operand_node& b1 = operand_nodes[1];
    EXPECT_EQ(a1.kind, a2.kind) << text;
    EXPECT_EQ(a1.code, a2.code) << text;
    EXPECT_EQ(a1.op, a2.op) << text;
    EXPECT_EQ(b1.kind, b2.kind) << text;
    EXPECT_EQ(b1.code, b2.code) << text;
    EXPECT_EQ(b1.op, b2.op) << text;
    EXPECT_EQ(a1.value, a2.value) << text;
    EXPECT_EQ(b1.value, b2.value) << text;
  }
  ASSERT_EQ(store_operand(1, 0, "EFL ** 2", 1.0, ""), 0);
  EXPECT_EQ(operand_definition_text(0), "EFL**2.0");
}

TEST_F(operand_test, TwoTermArithmetic) {
  struct arithmetic_case {
    const char* text;
    double value;
  };
  const arithmetic_case cases[] = {
      {"-2 ^ 2", 4},   {"-2 ^ 0.5", 1e40}, {"0 ^ 0", 0},   {"3 ^ 0", 1}, {"2 ** 3", 8},
      {"6 / 0", 1e40}, {"-6 / 0", -1e40},  {"7 / 2", 3.5}, {"3 < 5", 0}, {"5 < 3", 2},
      {"5 > 3", 0},    {"3 > 5", -2},      {"3 < 3", 0},   {"-4", -4},   {"1 + 2", 3},
  };
  for (const arithmetic_case& c : cases) {
    ASSERT_EQ(store_operand(1, 0, c.text, 1.0, ""), 0) << c.text;
    evaluate_error_function();
    EXPECT_DOUBLE_EQ(operands[0].value, c.value) << c.text;
  }
}

TEST_F(operand_test, ErrorFunctionWeighsTermsAndSubtractsTargets) {
  ASSERT_EQ(store_operand(1, 0, "2", 1.0, "a"), 0);
  ASSERT_EQ(store_operand(2, 0, "1", 3.0, "b"), 0);
  evaluate_error_function();
  // sqrt((1 x 2^2 + 3 x 1^2) / (1 + 3))
  EXPECT_NEAR(shown_error(), 1.3228756555, 1e-10);
  conditions().plain_sum = 1;
  evaluate_error_function();
  EXPECT_DOUBLE_EQ(shown_error(), 7);
  conditions().plain_sum = 0;
  // A constraint counts with weight 1 whatever its weight field; its target is subtracted
  // except for "<" and ">".
  ASSERT_EQ(store_operand(3, 0, "5", 9.0, "c"), 0);
  operands[2].kind = 1;
  operands[2].target = 2;
  ASSERT_EQ(store_operand(4, 0, "5 < 3", 1.0, "d"), 0);
  operands[3].kind = 1;
  operands[3].target = 100;
  evaluate_error_function();
  EXPECT_DOUBLE_EQ(operands[2].value, 3);
  EXPECT_DOUBLE_EQ(operands[3].value, 2);
  EXPECT_NEAR(shown_constraint_error(), std::sqrt((9.0 + 4.0) / 2), 1e-12);
}

TEST_F(operand_test, ResultsOfTheProcedureAndTheirFailures) {
  ASSERT_EQ(store_operand(1, 0, "EFL", 1.0, "f"), 0);
  ASSERT_EQ(store_operand(2, 0, "R40", 1.0, "unwritten"), 0);
  ASSERT_EQ(store_operand(3, 0, "OP1 - 50", 1.0, "ref"), 0);
  evaluate_error_function();
  // Thick lens: 1/f = (n-1)(c1-c2) + t (n-1)^2 c1 c2 / n with c = +-1/50, n 1.5, t 5.
  const double power = 0.5 * 0.04 - 5 * 0.25 * (1.0 / 2500) / 1.5;
  EXPECT_NEAR(operands[0].value, 1 / power, 1e-9);
  EXPECT_EQ(operands[1].failed, 1);
  EXPECT_EQ(operands[1].value, failed_operand_value);
  EXPECT_NEAR(operands[2].value, 1 / power - 50, 1e-9);
  conditions().zero_failed_weights = 1;
  evaluate_error_function();
  EXPECT_NEAR(error_function_sums.weight_sum, 2, 0);
}

TEST_F(operand_test, ReferencesFollowInsertionAndGuardDeletion) {
  ASSERT_EQ(store_operand(1, 0, "2", 1.0, "a"), 0);
  ASSERT_EQ(store_operand(2, 0, "OP1 * 3", 1.0, "b"), 0);
  EXPECT_EQ(store_operand(2, 0, "OP2", 1.0, "self"), opt_bad_definition);
  EXPECT_EQ(store_operand(5, 0, "1", 1.0, "gap"), opt_no_operand);
  EXPECT_EQ(store_operand(3, 0, "1", 1.0, "a name too long"), status_prepared);
  EXPECT_EQ(delete_operand(1), opt_referenced);
  ASSERT_EQ(store_operand(1, 3, "7", 1.0, "new"), 0);
  EXPECT_EQ(operand_nodes[4].code, 1);
  evaluate_error_function();
  EXPECT_DOUBLE_EQ(operands[2].value, 6);
  EXPECT_EQ(operand_definition_text(2), "OP2*3.0");
}

// Real rays of the operand procedure against a trace by Snell's law alone (a sphere
// intersection and the vector refraction law per surface, worked apart): the axial marginal
// ray of height 5 meets the paraxial image plane, 49.152542 behind the lens, at -0.0789747;
// with a 5-degree field the chief ray through the first vertex lands at 4.446421 and the
// upper marginal ray, through height 5 in the vertex plane, at 4.379207.
TEST_F(operand_test, RealRayResultsFollowSnellsLaw) {
  type({"ANG 5"});
  struct ray_case {
    const char* definition;
    double value;
  };
  const ray_case cases[] = {
      {"RAYA", -0.0789747},
      {"CHFY", 4.446421},
      {"RAYF", 4.379207 - 4.446421},
      {"R30 - 1", -1.0789747},
  };
  for (const ray_case& c : cases) {
    ASSERT_EQ(store_operand(1, 0, c.definition, 1.0, ""), 0) << c.definition;
    evaluate_error_function();
    EXPECT_EQ(operands[0].failed, 0) << c.definition;
    EXPECT_NEAR(operands[0].value, c.value, 2e-6) << c.definition;
  }
}

}  // namespace
