// The sensitivity analysis on a singlet: its changes against the lens changed by hand, the
// compensators, the lens put back after a run, and the inverse tolerances and totals
// against the quadratic model and the distributions they stand for.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lensfiles/lens_writer.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_internal.h"
#include "optimize/tolerance_perturbation.h"
#include "paraxial/paraxial.h"

namespace {

class tolerance_analysis_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    singlet();
  }

  // R +50 / -50, thickness 5, index 1.5; a radius and an index tolerance on surface 1.
  static void singlet() {
    type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "RDT 0.5", "RNT 0.01", "NXT",
          "RD -50", "TH 40", "PY 0", "END 3", "OPE NEW", "O 1 \"SA\" 1 \"spherical\"", "O 2 \"EFL\" 1 \"focal\"",
          "END"});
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
  for (auto [plain, compensated] :
       {std::pair{rdt.plus_change, rdt.plus_compensated}, std::pair{rdt.minus_change, rdt.minus_compensated}}) {
    EXPECT_GT(std::fabs(plain), 1e-4);
    EXPECT_LT(std::fabs(compensated), 0.1 * std::fabs(plain));
  }
  // The compensator moved, and is back at its value afterwards.
  EXPECT_NE(rdt.plus_compensators[0], surface(2).CV);
  EXPECT_DOUBLE_EQ(surface(2).CV, -0.02);
}

// Back focal distance of a thick lens in air: a y-nu trace of a ray parallel to the axis,
// n'u' = nu - y (n' - n) / r at each surface.
double back_focus(double r1, double r2, double t, double n) {
  const double nu1 = -(n - 1) / r1;
  const double y2 = 1 + t * nu1 / n;
  const double nu2 = nu1 - y2 * (1 - n) / r2;
  return -y2 / nu2;
}

// The image distance as compensator (a thickness variable on the image surface, which
// shifts the image plane) with the axial ray's height on the image as the only error term:
// compensating a radius or a centre thickness moves the image plane by the change of the
// back focal distance, and the compensated change vanishes.
TEST_F(tolerance_analysis_test, ImageDistanceFollowsTheParaxialFocus) {
  const double bfl = back_focus(50, -50, 5, 1.5);
  char at_focus[40];
  std::snprintf(at_focus, sizeof at_focus, "TH %.17g", bfl);
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "RDT 0.5", "THT 0.1", "NXT",
        "RD -50", at_focus, "END 3", "VAR NEW", "V 1 3 0 TH", "END", "OPE NEW", "O 1 \"AXY\" 1 \"defocus\"", "END"});
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(axial_ray_height, 0, 1e-12);
  ASSERT_EQ(run("TOLERANCE_ANALYSIS 0 27"), 0);
  const struct {
    int kind;
    double plus_focus, minus_focus;
  } cases[] = {
      {tol_RDT, back_focus(50.5, -50, 5, 1.5), back_focus(49.5, -50, 5, 1.5)},
      {tol_THT, back_focus(50, -50, 5.1, 1.5), back_focus(50, -50, 4.9, 1.5)},
  };
  for (const auto& c : cases) {
    const tolerance_result& r = result(c.kind, 1);
    ASSERT_TRUE(r.valid) << c.kind;
    for (auto [plain, compensated, shift, focus] :
         {std::tuple{r.plus_change, r.plus_compensated, r.plus_compensators[0], c.plus_focus},
          std::tuple{r.minus_change, r.minus_compensated, r.minus_compensators[0], c.minus_focus}}) {
      EXPECT_GT(std::fabs(plain), 1e-3) << c.kind;
      EXPECT_LT(std::fabs(compensated), 0.1 * std::fabs(plain)) << c.kind;
      EXPECT_NEAR(shift, focus - bfl, 1e-6 * std::fabs(focus - bfl)) << c.kind;
    }
  }
  EXPECT_EQ(surface(3).TH, 0);
}

// The image-height change of a reduced-angle kick given to the axial ray at surface 1 or 2
// of the singlet (R +50/-50, thickness 5, index 1.5, image at the back focus): a y-nu trace
// of the kick alone, n'u' = nu - y (n' - n) / r.
double image_shift_of_kick(int at, double kick, double bfl) {
  if (at == 2) return bfl * kick;
  const double y2 = 5 * kick / 1.5;
  return y2 + bfl * (kick - y2 * (1 - 1.5) / -50);
}

// Decentres and tilts seen by a real ray: the axial marginal ray's height on the image as a
// tolerance operand. A surface of power p decentred by d kicks the ray by d p; tilted by a
// about its vertex it moves its centre by r a, which kicks by (n' - n) a whatever r is. A
// narrow beam keeps the real ray paraxial; a decentre across leaves the height alone.
TEST_F(tolerance_analysis_test, DecentresAndTiltsMoveTheImageByTheirParaxialKick) {
  const double bfl = back_focus(50, -50, 5, 1.5);
  char at_focus[40];
  std::snprintf(at_focus, sizeof at_focus, "TH %.17g", bfl);
  type({"LEN NEW \"singlet\"", "EBR 0.25", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "DCT 0.01", "DXT 0.03",
        "TLT 0.05", "NXT", "RD -50", at_focus, "DCT 0.02", "TLT 0.1", "END 3", "OPE NEW", "O 1 \"RAYA\" 1 \"tolop\"",
        "END"});
  ASSERT_EQ(run("TOLERANCE_ANALYSIS 0 28"), 0);
  constexpr double degree = std::numbers::pi / 180;
  const struct {
    int kind, surface;
    double kick;  // 0: no change of the height expected
    bool signed_kick;
  } cases[] = {
      {tol_DCT, 1, 0.01 * 0.5 / 50, true},      {tol_DCT, 2, 0.02 * 0.5 / 50, true},     {tol_DXT, 1, 0, true},
      {tol_TLT, 1, 0.5 * 0.05 * degree, false}, {tol_TLT, 2, 0.5 * 0.1 * degree, false},
  };
  const double reference = image_shift_of_kick(2, 0.01 * 0.5 / 50, bfl);
  for (const auto& c : cases) {
    const tolerance_result& r = result(c.kind, c.surface);
    ASSERT_TRUE(r.valid) << c.kind << " on " << c.surface;
    const double plus = r.tolop_changes[0], minus = r.tolop_changes[1];
    const double shift = image_shift_of_kick(c.surface, c.kick, bfl);
    if (c.kick == 0) {
      EXPECT_LT(std::fabs(plus) + std::fabs(minus), 1e-3 * reference) << c.kind;
      continue;
    }
    EXPECT_NEAR(c.signed_kick ? plus : std::fabs(plus), shift, 2e-3 * shift) << c.kind << " on " << c.surface;
    EXPECT_NEAR(minus, -plus, 2e-3 * shift) << c.kind << " on " << c.surface;
    // The error function is the height's magnitude: it changes with it.
    EXPECT_GT(std::fabs(r.plus_change), 0.5 * shift) << c.kind << " on " << c.surface;
  }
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

// Esc pressed while a compensator is being re-optimized: the run stops with -9999 at once,
// the compensator is back at its value and the lens is what it was.
TEST_F(tolerance_analysis_test, EscBetweenCompensatorIterationsStopsTheRun) {
  type({"VAR NEW", "V 1 2 0 CV", "END"});
  ASSERT_EQ(lens_setup(), 0);
  const std::string before = lens_file_text(nullptr);
  bool (*const saved)() = opt_escape_poll;
  static int compensating_polls;
  compensating_polls = 0;
  opt_escape_poll = [] { return compensating && ++compensating_polls > 0; };
  set_pref_bool(pref_check_escape, true);
  EXPECT_EQ(run("TOLERANCE_ANALYSIS 0 29"), -9999);
  set_pref_bool(pref_check_escape, false);
  opt_escape_poll = saved;
  EXPECT_EQ(compensating_polls, 1);
  EXPECT_FALSE(compensating);
  EXPECT_EQ(lens_file_text(nullptr), before);
}

// The axial displacement of surface 2 changes the error function as the two thicknesses
// around it changed by hand do.
TEST_F(tolerance_analysis_test, DisplacementEqualsTheThicknessesChangedByHand) {
  type({"LEN", "SURFACE 2", "DZT 0.2", "TH 40", "END"});
  ASSERT_EQ(surface(2).thickness_kind, 0);
  const double e0 = error_function();
  ASSERT_EQ(run("TOLERANCE_ANALYSIS 0 7"), 0);
  const tolerance_result& dzt = result(tol_DZT, 2);
  ASSERT_TRUE(dzt.valid);
  for (auto [t, change] : {std::pair{0.2, dzt.plus_change}, std::pair{-0.2, dzt.minus_change}}) {
    surface(1).TH = 5 + t;
    surface(2).TH = 40 - t;
    EXPECT_NEAR(error_function() - e0, change, 1e-12) << t;
    EXPECT_GT(std::fabs(change), 1e-6);
  }
}

// Irregularity on a plane surface: t / sqrt 2 fringes over the full aperture as two opposite
// radii h = (m^2 - (b/2)^2) / b across and along, on a temporary biconic shape.
TEST_F(tolerance_analysis_test, IrregularityOfAPlaneIsTwoOppositeCylinders) {
  type({"LEN", "SURFACE 1", "RD 0", "AP 4", "IRT 2", "END"});
  ASSERT_EQ(lens_setup(), 0);
  ASSERT_EQ(surface(1).asphere_record, nullptr);
  const double b = 2 / std::sqrt(2.0) * cond_twl * 0.001 / lens_unit_mm, m = 4;
  const double h = (m * m - b * b / 4) / b;
  tolerance_perturbation p;
  ASSERT_EQ(prepare_perturbation(3, 1, 29, p), 0);
  for (bool minus : {false, true}) {
    p.set(minus);
    EXPECT_NEAR(1 / surface(1).CVX, minus ? -h : h, 1e-9 * h);
    EXPECT_NEAR(1 / surface(1).CV, minus ? h : -h, 1e-9 * h);
    ASSERT_NE(surface(1).asphere_record, nullptr);
    EXPECT_EQ(surface(1).asphere_record->asphere_kind, asphere_special);
    EXPECT_EQ(lens_setup(), 0);
  }
  p.edits.undo();
  EXPECT_EQ(surface(1).asphere_record, nullptr);
  EXPECT_EQ(surface(1).CV, 0);
  EXPECT_EQ(surface(1).CVX, 0);
}

// A plane written as a huge radius is the plane: the power and irregularity perturbations
// change its curvature by what they give the plane (the passes of a surface curved the
// positive way are the plane's minus and plus, since plus fringes flatten a curved surface),
// and the analysis figures follow, off by the base curvature's own share |c0| / |dc|.
TEST_F(tolerance_analysis_test, AFlatSurfaceWrittenAsAHugeRadiusHasThePlanesFringeTolerances) {
  struct flat_case {
    const char* row;
    double c0;
  };
  const flat_case cases[] = {{"CV 0", 0},        {"RD 1e6", 1e-6},   {"RD -1e6", -1e-6},  {"RD 1e8", 1e-8},
                             {"RD 1e10", 1e-10}, {"RD 1e12", 1e-12}, {"RD -1e12", -1e-12}};
  struct figures {
    double dc[2][2];      // item (SPT, IRT), pass (plus, minus): the change of CV
    double dcx[2];        // IRT's change of the second curvature, plus and minus
    double change[2][2];  // item, pass: the change of the error function
  };
  const auto measure = [&](const flat_case& c) {
    type({"LEN", "SURFACE 1", c.row, "AP 4", "SPT 2", "IRT 2", "END"});
    EXPECT_EQ(lens_setup(), 0) << c.row;
    EXPECT_EQ(surface(1).CV, c.c0) << c.row;
    figures f{};
    for (int item : {2, 3}) {
      tolerance_perturbation p;
      EXPECT_EQ(prepare_perturbation(item, 1, 29, p), 0) << c.row;
      for (bool minus : {false, true}) {
        p.set(minus);
        f.dc[item - 2][minus] = surface(1).CV - c.c0;
        if (item == 3) f.dcx[minus] = surface(1).CVX - c.c0;
      }
      p.edits.undo();
    }
    EXPECT_EQ(run("TOLERANCE_ANALYSIS 0 29"), 0) << c.row;
    for (int kind : {tol_SPT, tol_IRT}) {
      const tolerance_result& r = result(kind, 1);
      EXPECT_TRUE(r.valid) << c.row << " kind " << kind;
      EXPECT_NE(r.plus_change, 0) << c.row << " kind " << kind;
      const int i = kind == tol_SPT ? 0 : 1;
      f.change[i][0] = r.plus_change;
      f.change[i][1] = r.minus_change;
    }
    return f;
  };
  const figures plane = measure(cases[0]);
  ASSERT_GT(std::fabs(plane.dc[0][0]), 1e-5);
  for (const flat_case& c : cases) {
    const figures f = measure(c);
    const bool swapped = c.c0 > 0;
    const double dc = std::fabs(plane.dc[0][0]), share = std::fabs(c.c0) / dc;
    for (int pass : {0, 1}) {
      const int other = swapped ? 1 - pass : pass;
      for (int item : {0, 1}) {
        EXPECT_NEAR(f.dc[item][pass], plane.dc[item][other], 1e-9 * dc) << c.row << " item " << item;
        const double change = plane.change[item][other];
        EXPECT_NEAR(f.change[item][pass], change, (1e-9 + 4 * share) * std::fabs(change)) << c.row << " item " << item;
      }
      EXPECT_NEAR(f.dcx[pass], plane.dcx[other], 1e-9 * dc) << c.row;
    }
  }
}

// Every item with and without a compensator on lenses with decentres, returns, global
// coordinates, a decentre pickup, a thickness pickup and a catalog glass: after the run the
// lens file text is the text before it.
TEST_F(tolerance_analysis_test, EveryItemLeavesTheLensTextAsItWas) {
  const std::vector<std::vector<std::string>> fixtures = {
      {"LEN", "SURFACE 1", "GLA N-BK7", "DCT 0.01", "TLT 2", "CDY 0.02", "CAA 1", "DZT 0.1", "SURFACE 2", "DCY 0.1",
       "TBT 3", "CCA 2", "END"},
      {"LEN", "SURFACE 2", "TLA 0.5", "RCO 1", "DXT 0.02", "TCT 1", "SURFACE 3", "DCT 0.05", "INS 3", "DCY 0.2", "TH 5",
       "END"},
      {"LEN", "SURFACE 2", "INS 3", "TH 5", "SURFACE 4", "GC 2", "DCY 0.3", "SURFACE 3", "DCT 0.05", "DZT 0.05",
       "TLT 1", "SURFACE 1", "CAB 1", "END"},
  };
  for (const auto& lines : fixtures) {
    for (bool compensated : {false, true}) {
      singlet();
      type(lines);
      if (compensated) type({"VAR NEW", "V 1 2 0 TH", "V 2 1 0 CV", "END"});
      ASSERT_EQ(lens_setup(), 0);
      const std::string before = lens_file_text(nullptr);
      std::vector<std::pair<int, int>> typed;
      for (int s = 1; s <= image_surface; ++s)
        for (int k : {tol_DZT, tol_DCT, tol_DXT, tol_TLT, tol_TBT, tol_TCT, tol_CDY, tol_CAA, tol_CAB, tol_CCA}) {
          const surface_tolerances* t = surface(s).tolerance_record;
          if (t && t->status[k] == 1 && t->value[k] != 0) typed.emplace_back(k, s);
        }
      for (const char* line : {"TOLERANCE_ANALYSIS 0 29", "TOLERANCE_ANALYSIS 1 29 0.01"}) {
        run(line);
        for (auto [k, s] : typed)
          EXPECT_TRUE(result(k, s).done && result(k, s).valid) << k << " on " << s << " " << line;
        ASSERT_EQ(lens_setup(), 0);
        EXPECT_EQ(lens_file_text(nullptr), before) << lines[2] << " " << compensated << " " << line;
      }
    }
  }
}

TEST_F(tolerance_analysis_test, InverseToleranceIsTheSmallerRootOfTheModel) {
  const struct {
    double plus, minus, t, x;
  } cases[] = {
      {0.3, 0.1, 0.05, 0.02},                           // both changes of one sign
      {0.2, -0.1, 0.5, 0.05},  {0.1, -0.1, 0.2, 0.05},  // S = 0: linear
      {0.2, 0.2, 0.1, 0.05},                            // D = 0: quadratic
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
