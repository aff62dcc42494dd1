// The damped least-squares run on the singlet R +50/-50, thickness 5, index 1.5: its two
// curvatures bent under the constraint EFL 100 to the least third-order spherical sum, and
// Esc during the run.
#include <cmath>
#include <functional>

#include "lens/lens_constants.h"
#include "lens/lens_setup.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"
#include "textout/textout.h"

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
    type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
          "PY 0", "END 3", "VAR NEW", "V 1 1 0 CV", "V 2 2 0 CV", "END", "OPE NEW", "O 1 \"EFL\" CON 100 \"focal\"",
          "O 2 \"SA\" 1 \"spherical\"", "END", "OPBW 1e-6", "OPST 0.001"});
  }
  void TearDown() override {
    opt_escape_poll = saved_poll_;
    textout_hooks.confirm = saved_confirm_;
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
  decltype(textout_hooks.confirm) saved_confirm_ = textout_hooks.confirm;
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
  for (const escape_case c : {escape_case{false, opt_cancelled, 0.02}, escape_case{true, 0, undisturbed}}) {
    start();
    textout_hooks.confirm = c.go_on ? +[](const char*) { return true; } : +[](const char*) { return false; };
    EXPECT_EQ(run("opt 2 3"), c.status) << c.go_on;
    EXPECT_DOUBLE_EQ(surface(1).CV, c.first_curvature) << c.go_on;
    if (!c.go_on) EXPECT_DOUBLE_EQ(surface(2).CV, -0.02);
  }
}

}  // namespace
