// The sensitivity analysis on a singlet: its changes against the lens changed by hand, the
// compensators, the lens put back after a run, and the inverse tolerances and totals
// against the quadratic model and the distributions they stand for.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_internal.h"
#include "paraxial/paraxial.h"

namespace {

class tolerance_analysis_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    // R +50 / -50, thickness 5, index 1.5; a radius and an index tolerance on surface 1.
    type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "RDT 0.5", "RNT 0.01",
          "NXT", "RD -50", "TH 40", "PY 0", "END 3", "OPE NEW", "O 1 \"SA\" 1 \"spherical\"",
          "O 2 \"EFL\" 1 \"focal\"", "END"});
  }

  static double error_function() {
    EXPECT_EQ(lens_setup(), 0);
    evaluate_error_function();
    return shown_error();
  }

  static const tolerance_result& result(int kind, int s) { return tolerance_results[kind][s]; }
};

TEST_F(tolerance_analysis_test, ChangesAreTheErrorFunctionOfTheLensChangedByHand) {
  const double e0 = error_function();
  ASSERT_EQ(run("TOLERANCE_ANALYSIS 0 27"), 0);
  const tolerance_result& rdt = result(tol_RDT, 1);
  ASSERT_TRUE(rdt.valid);
  for (auto [radius, change] : {std::pair{50.5, rdt.plus_change}, std::pair{49.5, rdt.minus_change}}) {
    surface(1).CV = 1 / radius;
    EXPECT_NEAR(error_function() - e0, change, 1e-12) << radius;
  }
  surface(1).CV = 0.02;
  // The index entries were measured too, and the glass is its own again.
  EXPECT_TRUE(result(tol_RNT, 1).valid);
  EXPECT_NEAR(error_function(), e0, 1e-15);
}

TEST_F(tolerance_analysis_test, ACompensatorTakesUpMostOfTheChange) {
  type({"VAR NEW", "V 1 2 0 CV", "END"});
  ASSERT_EQ(run("TOLERANCE_ANALYSIS 0 1"), 0);
  const tolerance_result& rdt = result(tol_RDT, 1);
  ASSERT_TRUE(rdt.valid);
  for (auto [plain, compensated] : {std::pair{rdt.plus_change, rdt.plus_compensated},
                                    std::pair{rdt.minus_change, rdt.minus_compensated}}) {
    EXPECT_GT(std::fabs(plain), 1e-4);
    EXPECT_LT(std::fabs(compensated), 0.1 * std::fabs(plain));
  }
  // The compensator moved, and is back at its value afterwards.
  EXPECT_NE(rdt.plus_compensators[0], surface(2).CV);
  EXPECT_DOUBLE_EQ(surface(2).CV, -0.02);
}

struct surface_state {
  double cv, th, cc;
  int curvature_kind, medium_kind;
  bool has_record;
  std::vector<double> values;
  std::vector<int> statuses;
  bool operator==(const surface_state&) const = default;
};

std::vector<surface_state> lens_state() {
  std::vector<surface_state> state;
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    surface_state x{r.CV, r.TH, r.CC, r.curvature_kind, r.medium_kind, r.tolerance_record != nullptr, {}, {}};
    if (r.tolerance_record)
      for (int k = 0; k < tolerance_kind_count; ++k) {
        x.values.push_back(r.tolerance_record->value[k]);
        x.statuses.push_back(r.tolerance_record->status[k]);
      }
    state.push_back(x);
  }
  return state;
}

// A curvature solve, a catalog glass, a compensator that clears tolerances on its surface
// and surfaces without records: after any run the lens is what it was.
TEST_F(tolerance_analysis_test, TheLensComesBackAfterEveryRun) {
  type({"LEN", "SURFACE 1", "GLA N-BK7", "SURFACE 2", "PU -0.1", "THT 0.3", "END", "VAR NEW", "V 1 1 0 CV", "END"});
  ASSERT_EQ(lens_setup(), 0);
  ASSERT_EQ(surface(2).curvature_kind, 3);
  ASSERT_EQ(surface(3).tolerance_record, nullptr);
  const std::vector<surface_state> before = lens_state();
  for (const char* line : {"TOLERANCE_ANALYSIS 0 29", "TOLERANCE_ANALYSIS 1 29 0.01", "TOLERANCE_ANALYSIS 0 8"}) {
    run(line);
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_TRUE(lens_state() == before) << line;
  }
  EXPECT_EQ(surface(1).medium_kind, before[1].medium_kind);
}

// Esc watched and pressed after the first evaluation: the run stops with -9999 and the lens
// is what it was; without the watch the same key changes nothing.
TEST_F(tolerance_analysis_test, EscStopsTheRunAndLeavesTheLensAsItWas) {
  type({"LEN", "SURFACE 2", "PU -0.1", "END"});
  ASSERT_EQ(lens_setup(), 0);
  const std::vector<surface_state> before = lens_state();
  static int polls;
  bool (*const saved)() = opt_escape_poll;
  opt_escape_poll = [] { return ++polls > 1; };
  for (bool watched : {true, false}) {
    polls = 0;
    set_pref_bool(pref_check_escape, watched);
    EXPECT_EQ(run("TOLERANCE_ANALYSIS 0 27"), watched ? -9999 : 0);
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_TRUE(lens_state() == before) << watched;
  }
  set_pref_bool(pref_check_escape, false);
  opt_escape_poll = saved;
}

TEST_F(tolerance_analysis_test, InverseToleranceIsTheSmallerRootOfTheModel) {
  const struct {
    double plus, minus, t, x;
  } cases[] = {
      {0.3, 0.1, 0.05, 0.02},   // both changes of one sign
      {0.2, -0.1, 0.5, 0.05},
      {0.1, -0.1, 0.2, 0.05},   // S = 0: linear
      {0.2, 0.2, 0.1, 0.05},    // D = 0: quadratic
      {-0.3, -0.1, 1.0, 0.02},
  };
  for (const auto& c : cases) {
    const double f = inverse_tolerance(c.plus, c.minus, c.t, c.x);
    const double s = f / std::fabs(c.t), S = c.plus + c.minus, D = c.plus - c.minus;
    // Some sign of s meets the model; no smaller magnitude does.
    const double model_plus = S / 2 * s * s + D / 2 * s, model_minus = S / 2 * s * s - D / 2 * s;
    EXPECT_TRUE(std::fabs(std::fabs(model_plus) - c.x) < 1e-12 || std::fabs(std::fabs(model_minus) - c.x) < 1e-12)
        << c.plus << " " << c.minus;
    const double smaller = 0.999 * s;
    EXPECT_LT(std::fmax(std::fabs(S / 2 * smaller * smaller + D / 2 * smaller),
                        std::fabs(S / 2 * smaller * smaller - D / 2 * smaller)),
              c.x + 1e-15);
  }
  EXPECT_EQ(inverse_tolerance(0.3, 0.1, 0.05, 0), 0.0);
  EXPECT_EQ(inverse_tolerance(0, 0, 0.05, 0.1), 0.0);
}

TEST_F(tolerance_analysis_test, TotalsFollowTheDistributions) {
  // The standard deviation of a normal distribution cut at two standard deviations, over the
  // cut: sqrt(1 - 4 phi(2) / erf(sqrt 2)) / 2.
  const double phi2 = std::exp(-2.0) / std::sqrt(2 * std::numbers::pi);
  const double gaussian = std::sqrt(1 - 4 * phi2 / std::erf(std::numbers::sqrt2)) / 2;
  const struct {
    double positive, negative, squares, worst, rss;
  } cases[] = {{0.3, -0.4, 0.09 + 0.16, -0.4, 0.5}, {0.2, -0.1, 0.04, 0.2, 0.2}, {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const tolerance_totals t = totals_of(c.positive, c.negative, c.squares);
    EXPECT_EQ(t.worst, c.worst);
    EXPECT_NEAR(t.root_sum_of_squares, c.rss, 1e-15);
    EXPECT_NEAR(t.uniform, c.rss / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(t.truncated_gaussian, c.rss * gaussian, 1e-12);
  }
  EXPECT_NEAR(totals_of(0.3, -0.4, 0.25).uniform, 0.2886751345948129, 1e-15);
  EXPECT_NEAR(totals_of(0.3, -0.4, 0.25).truncated_gaussian, 0.21990641525855995, 1e-15);
}

}  // namespace
