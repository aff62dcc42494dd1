// The damped least-squares run on the singlet R +50/-50, thickness 5, index 1.5: its two
// curvatures bent under the constraint EFL 100 to the least third-order spherical sum, and
// Esc during the run. Then the solver's own rules on lenses whose operands are linear in
// the variables, so that every step can be worked by hand.
#include <cmath>
#include <functional>
#include <vector>

#include "base/status_codes.h"
#include "lens/lens_constants.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"
#include "textout/textout.h"
#include "../sink_answers.h"

namespace {

// The second curvature that holds the thick lens at power 0.01 for a first curvature c1:
// 0.01 = (n - 1)(c1 - c2) + t (n - 1)^2 c1 c2 / n with n 1.5, t 5.
double second_curvature(double c1) { return (0.01 - 0.5 * c1) / (5.0 / 6.0 * c1 - 0.5); }

class least_squares_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    type({"LEN NEW \"singlet\"",
          "EBR 5",
          "NXT",
          "RD 50",
          "TH 5",
          "GLA N15 1.5 1.5 1.5",
          "NXT",
          "RD -50",
          "TH 40",
          "PY 0",
          "END 3",
          "VAR NEW",
          "V 1 1 0 CV",
          "V 2 2 0 CV",
          "END",
          "OPE NEW",
          "O 1 \"EFL\" CON 100 \"focal\"",
          "O 2 \"SA\" 1 \"spherical\"",
          "END",
          "OPBW 1e-6",
          "OPST 0.001"});
  }
  void TearDown() override {
    opt_escape_poll = saved_poll_;
    lens_entry_test::TearDown();
  }
  // The spherical sum of the lens bent to first curvature c1 at EFL 100.
  static double spherical_at(double c1) {
    surface(1).CV = c1;
    surface(2).CV = second_curvature(c1);
    EXPECT_EQ(lens_setup(), 0);
    evaluate_error_function();
    EXPECT_NEAR(operands[0].value + 100, 100, 1e-6);
    return operands[1].value;
  }

  bool (*saved_poll_)() = opt_escape_poll;
};

TEST_F(least_squares_test, BendingMeetsTheFocalLengthAtLeastSpherical) {
  ASSERT_EQ(run("opt 1 12"), 0);
  ASSERT_EQ(run("opt 3 20"), 0);
  evaluate_error_function();
  // The constraint operand holds EFL - 100.
  EXPECT_LT(std::fabs(operands[0].value) / 100, 1e-6);
  const double c1 = surface(1).CV;
  EXPECT_NEAR(surface(2).CV / second_curvature(c1), 1, 1e-5);
  const double best = std::fabs(operands[1].value);
  // No other bending at EFL 100 has less spherical, to 1e-3 relative.
  for (const double f : {0.5, 0.8, 0.9, 0.95, 0.98, 0.99, 1.01, 1.02, 1.05, 1.1, 1.2, 1.5})
    EXPECT_LE(best, std::fabs(spherical_at(c1 * f)) * (1 + 1e-3)) << "bending factor " << f;
}

// Esc, answered by Cancel, ends the run with the status of a cancel and the lens at the
// start of the step it interrupted (here the first); answered by going on, the run ends
// where a run without Esc ends.
TEST_F(least_squares_test, EscapeCancelsAtTheStartOfTheStep) {
  const auto start = [] {
    surface(1).CV = 0.02;
    surface(2).CV = -0.02;
    ASSERT_EQ(lens_setup(), 0);
  };
  start();
  ASSERT_EQ(run("opt 2 3"), 0);
  const double undisturbed = surface(1).CV;
  ASSERT_NE(undisturbed, 0.02);
  set_pref_bool(pref_check_escape, 1);
  opt_escape_poll = [] { return true; };
  struct escape_case {
    bool go_on;
    int status;
    double first_curvature;
  };
  for (const escape_case c : {escape_case{false, status_cancelled, 0.02}, escape_case{true, 0, undisturbed}}) {
    start();
    answer_questions(c.go_on ? +[](const char*) { return true; } : +[](const char*) { return false; });
    EXPECT_EQ(run("opt 2 3"), c.status) << c.go_on;
    EXPECT_DOUBLE_EQ(surface(1).CV, c.first_curvature) << c.go_on;
    if (!c.go_on) {
      EXPECT_DOUBLE_EQ(surface(2).CV, -0.02);
    }
  }
}

// Three surfaces in contact (no thickness between them) of curvatures c1, c2 and -0.01,
// indices 1.5 and 1.7, EBR 5, the image 40 behind. The axial ray keeps its height 5 through
// the contact, so its height on the image, 5 (1 - 40 phi) with phi = 0.5 c1 + 0.2 c2 +
// 0.007, and the Petzval sum, H^2 sum c (n' - n) / (n n') with the stop on the contact and
// the aberrations in plain units (AMO 2), are both linear in c1 and c2.
class linear_problem_test : public least_squares_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    type({"LEN NEW \"contact\"",
          "EBR 5",
          "ANG 5",
          "AMO 2",
          "NXT",
          "CV 0.01",
          "TH 0",
          "GLA N15 1.5 1.5 1.5",
          "NXT",
          "CV 0.005",
          "TH 0",
          "GLA N17 1.7 1.7 1.7",
          "NXT",
          "CV -0.01",
          "TH 40",
          "END 4",
          "VAR NEW",
          "V 1 1 0 CV",
          "V 2 2 0 CV",
          "END"});
  }
  // The curvatures that focus the image (phi = 1/40) with a zero Petzval sum, by Cramer's
  // rule on 0.5 c1 + 0.2 c2 = 0.018 and c1 / 3 + c2 0.2 / 2.55 = -0.007 / 1.7.
  static void flat_field_focus(double& c1, double& c2) {
    const double a11 = 0.5, a12 = 0.2, b1 = 1.0 / 40 - 0.007;
    const double a21 = 0.5 / 1.5, a22 = 0.2 / (1.5 * 1.7), b2 = -0.01 * 0.7 / 1.7;
    const double det = a11 * a22 - a12 * a21;
    c1 = (b1 * a22 - a12 * b2) / det;
    c2 = (a11 * b2 - b1 * a21) / det;
  }
  // Back at the starting curvatures.
  static void restart() {
    surface(1).CV = 0.01;
    surface(2).CV = 0.005;
    ASSERT_EQ(lens_setup(), 0);
  }
  // The damping of every trial, seen by the Esc poll that follows each trial.
  static inline std::vector<double> trial_damping;
  void watch_trials() {
    trial_damping.clear();
    set_pref_bool(pref_check_escape, 1);
    opt_escape_poll = [] {
      trial_damping.push_back(conditions().damping);
      return false;
    };
  }
};

// Focus and a flat field as two error terms: the damped iterations solve the linear system
// to rounding.
TEST_F(linear_problem_test, ConvergesToTheExactSolution) {
  type({"OPE NEW", "O 1 \"R7\" 1 \"focus\"", "O 2 \"R14\" 1 \"petzval\"", "END"});
  ASSERT_EQ(run("opt 3 20"), 0);
  double c1 = 0, c2 = 0;
  flat_field_focus(c1, c2);
  EXPECT_NEAR(surface(1).CV / c1, 1, 1e-9);
  EXPECT_NEAR(surface(2).CV / c2, 1, 1e-9);
  evaluate_error_function();
  EXPECT_LT(std::fabs(operands[0].value), 1e-9);
  EXPECT_LT(std::fabs(operands[1].value), 1e-9);
}

// One step with the focus as a constraint meets it exactly (to rounding, from 2.4), whether
// it takes the constraint alone or is damped lightly or hard beside an error term.
TEST_F(linear_problem_test, OneConstrainedStepMeetsALinearConstraint) {
  struct step_case {
    const char* command;
    const char* damping;
  };
  for (const step_case c :
       {step_case{"opt 1 1", "OPDF 0.001"}, step_case{"opt 2 1", "OPDF 0.001"}, step_case{"opt 2 1", "OPDF 100"}}) {
    restart();
    type({"OPE NEW", "O 1 \"R7\" CON 0 \"focus\"", "O 2 \"R14 - 0.001\" 1 \"petzval\"", "END", c.damping});
    evaluate_error_function();
    ASSERT_GT(std::fabs(operands[0].value), 1) << c.command;
    ASSERT_EQ(run(c.command), 0) << c.command;
    evaluate_error_function();
    EXPECT_LT(std::fabs(operands[0].value), 1e-10) << c.command << " " << c.damping;
  }
}

// A merit that no step lowers: the damping rises by tens from the initial 1e-8 with a last
// trial at the first value past 10000 (14 trials), the lens stays as it was, and two such
// iterations end the run however many were asked for.
TEST_F(linear_problem_test, MeritNotLoweredLeavesTheLensAndEndsTheRun) {
  type({"OPE NEW", "O 1 \"3\" 1 \"fixed\"", "END"});
  watch_trials();
  ASSERT_EQ(run("opt 3 10"), 0);
  std::vector<double> expected;
  for (int pass = 0; pass < 2; ++pass)
    for (int e = -8; e <= 5; ++e) expected.push_back(std::pow(10.0, e));
  ASSERT_EQ(trial_damping.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(trial_damping[k] / expected[k], 1, 1e-12) << k;
  EXPECT_EQ(surface(1).CV, 0.01);
  EXPECT_EQ(surface(2).CV, 0.005);
  EXPECT_EQ(conditions().damping, 1e-8);
}

// While the merit keeps falling the damping is lowered by the scale factor, at most 99
// times in one iteration (from 1 by 0.9 to 0.9^99), and never below 1e-12 (from 1e-11 by
// 0.01: the trial at 1e-12 is repeated once, gains nothing, and 1e-12 stays).
TEST_F(linear_problem_test, DampingFallsAtMostNinetyNineTimesAndNotBelowTheFloor) {
  type({"OPE NEW", "O 1 \"R7\" 1 \"focus\"", "O 2 \"R14\" 1 \"petzval\"", "END"});
  struct fall_case {
    const char* initial;
    const char* scale;
    std::size_t trials;
    double last;
  };
  for (const fall_case c :
       {fall_case{"OPDS 1", "OPDM 0.9", 100, std::pow(0.9, 99)}, fall_case{"OPDS 1e-11", "OPDM 0.01", 3, 1e-12}}) {
    restart();
    type({c.initial, c.scale});
    watch_trials();
    ASSERT_EQ(run("opt 3 1"), 0);
    EXPECT_EQ(trial_damping.size(), c.trials) << c.scale;
    EXPECT_NEAR(conditions().damping / c.last, 1, 1e-12) << c.scale;
  }
}

// Two thicknesses of air between plane surfaces move the image plane alike: the axial ray of
// slope 5/40 (object 40 before the stop, EBR 5) meets it at 5 + (10 + 20) / 8 = 8.75, and
// the two derivative columns are equal. With damping weight 0 the normal equations stay
// singular; the step is the SVD's least-squares step of least length, -35 on each.
TEST_F(least_squares_test, EqualColumnsWithoutDampingTakeTheSvdStep) {
  type({"LEN NEW \"plates\"", "EBR 5", "TH 40", "NXT", "TH 10", "NXT", "TH 20", "END 3", "VAR NEW",
        "V 1 1 0 TH 0 0 0 1", "V 2 2 0 TH 0 0 0 1", "END", "OPE NEW", "O 1 \"R7\" 1 \"height\"", "END"});
  evaluate_error_function();
  ASSERT_DOUBLE_EQ(operands[0].value, 8.75);
  ASSERT_EQ(run("opt 2 1"), 0);
  EXPECT_NEAR(surface(1).TH, -25, 1e-9);
  EXPECT_NEAR(surface(2).TH, -15, 1e-9);
  evaluate_error_function();
  EXPECT_NEAR(operands[0].value, 0, 1e-9);
}

}  // namespace
