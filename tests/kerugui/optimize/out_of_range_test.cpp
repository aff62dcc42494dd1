// What the optimizer and the autofocus cannot work with is refused with its message and the
// lens left as it was: every out-of-range value of a damping, penalty or other real
// condition, typed or stored past the command through its lens item, and a focus sought on
// a lens without power. A run that ends before its last iteration says why.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "ccl/messages.h"
#include "lens/lens_constants.h"
#include "lens_entry_fixture.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"
#include "textout/textout.h"

namespace {

// The lens data a refusal must leave alone.
std::vector<double> lens_values() {
  std::vector<double> v;
  for (int s = 0; s <= image_surface; ++s) {
    v.push_back(surface_array[s].CV);
    v.push_back(surface_array[s].TH);
  }
  return v;
}

class out_of_range_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    ASSERT_EQ(amo_load_messages(), 0);
    register_paraxial_builtins();
    register_optimize_builtins();
  }
  // The singlet R +50/-60, its curvatures bent for EFL 80 at least spherical.
  static void singlet() {
    type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -60", "TH 40",
          "PY 0", "END 3", "VAR NEW", "V 1 1 0 CV", "V 2 2 0 CV", "END", "OPE NEW", "O 1 \"EFL\" CON 80 \"focal\"",
          "O 2 \"SA\" 1 \"spherical\"", "END"});
  }
};

// A condition's row as typed, the field it sets and the refusal. A number too large for a
// double cannot be typed (the line compiler refuses it), but it can be stored through the
// lens item.
struct condition_case {
  const char* line;
  std::function<double&()> field;
  const char* message;
  bool typed = true;
};

std::vector<condition_case> out_of_range_conditions() {
  const auto field = [](double opt_conditions_record::*f) { return [f]() -> double& { return conditions().*f; }; };
  const auto bound = [](int k) { return [k]() -> double& { return conditions().thickness_bounds[k]; }; };
  using r = opt_conditions_record;
  return {
      {"OPDF -1", field(&r::damping), "OPDF must be 0 or more, not -1."},
      {"OPDS -1e-9", field(&r::initial_damping), "OPDS must be 0 or more, not -1e-09."},
      {"OPBW -5", field(&r::penalty_weight), "OPBW must be 0 or more, not -5."},
      {"OPDM -0.5", field(&r::damping_scale), "OPDM must be at least 0 and below 1, not -0.5."},
      {"OPDM 1", field(&r::damping_scale), "OPDM must be at least 0 and below 1, not 1."},
      {"OPDM 2.5", field(&r::damping_scale), "OPDM must be at least 0 and below 1, not 2.5."},
      {"OPDI 1e999", field(&r::derivative_increment), "OPDI must be a finite number, not inf.", false},
      {"OPST -1e999", field(&r::stop_change), "OPST must be a finite number, not -inf.", false},
      {"OMXA 1e999", bound(1), "OMXA must be a finite number, not inf.", false},
  };
}

TEST_F(out_of_range_test, ConditionCommandsRefuseWhatTheOptimizerCannotUse) {
  singlet();
  for (const condition_case& c : out_of_range_conditions()) {
    if (!c.typed) continue;
    SCOPED_TRACE(c.line);
    const double before = c.field();
    const std::vector<double> lens = lens_values();
    printed();
    EXPECT_EQ(run(c.line), status_prepared);
    EXPECT_EQ(get_string_buffer(), c.message);
    EXPECT_EQ(c.field(), before);
    EXPECT_EQ(lens_values(), lens);
  }
  // The edges of each range are taken (0 stands for the default at the start of a run).
  for (const char* line : {"OPDF 0", "OPDS 0", "OPBW 0", "OPDM 0", "OPDM 0.999", "OPDI -1e-7", "OPST -1"})
    EXPECT_EQ(run(line), 0) << line;
}

// A value stored through the condition's lens item, past the command, stops the run
// before it changes anything.
TEST_F(out_of_range_test, ARunRefusesConditionsStoredPastTheCommand) {
  singlet();
  for (const condition_case& c : out_of_range_conditions()) {
    SCOPED_TRACE(c.line);
    init_opt_conditions();
    const std::string value = std::string(c.line).substr(5);
    c.field() = std::strtod(value.c_str(), nullptr);
    const std::vector<double> lens = lens_values();
    printed();
    EXPECT_EQ(run("opt 3 5"), status_prepared);
    EXPECT_EQ(get_string_buffer(), c.message);
    EXPECT_EQ(lens_values(), lens);
  }
}

// Without power the axial ray of a distant object leaves as parallel as it came (its
// slope some 1e-20, from the object's stand-in distance): every focus criterion is refused
// and the image stays where it was.
TEST_F(out_of_range_test, AutofocusRefusesALensWithoutPower) {
  struct lens_case {
    const char* name;
    std::vector<std::string> lines;
  };
  const lens_case lenses[] = {
      {"flat plate", {"LEN NEW \"plate\"", "EBR 5", "NXT", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "TH 40", "END 3"}},
      {"empty lens", {"LEN NEW \"empty\"", "EBR 5", "END"}},
  };
  for (const lens_case& l : lenses) {
    type(l.lines);
    for (const int criterion : {100, 101, 102, 105, 106}) {
      SCOPED_TRACE(std::string(l.name) + " " + std::to_string(criterion));
      const std::vector<double> lens = lens_values();
      EXPECT_EQ(run("autofocus " + std::to_string(criterion)), opt_axial_parallel);
      EXPECT_EQ(lens_values(), lens);
    }
    // A criterion that seeks no focus still shifts by 0.
    EXPECT_EQ(run("autofocus 103"), 0) << l.name;
  }
  // A lens with power is focused: the singlet's paraxial image lies 49.152542 behind it.
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
        "END 3"});
  ASSERT_EQ(run("autofocus 100"), 0);
  EXPECT_NEAR(surface_array[2].TH + surface_array[image_surface].TH, 49.152542, 1e-6);
}

// An operand that divides by zero holds the error function at 1e40 whatever the variables
// do: the damped run stops after two iterations in which no step lowered it, and the lens
// stays as it was. (The sentences the command prints then are the optimize sessions'.)
TEST_F(out_of_range_test, ARunHeldByAnOperandOfInfiniteValueEndsEarlyForThatReason) {
  singlet();
  type({"O 3 \"1/0\" 1 \"div\""});
  const std::vector<double> lens = lens_values();
  ASSERT_EQ(common_start_of_run(), 0);
  conditions().damping = conditions().initial_damping;
  evaluate_error_function();
  ASSERT_EQ(operands[2].value, infinite_operand_value);
  int i = 1;
  damped_end end = damped_end::last_iteration;
  ASSERT_EQ(damped_iterations(false, i, 5, dls.start_values, step_vector, 0, end), 0);
  EXPECT_EQ(end, damped_end::no_lower_step);
  EXPECT_EQ(i - 1, 2);
  EXPECT_EQ(lens_values(), lens);
  // Asked for no more than those two iterations, the run ends at its last, not early.
  i = 1;
  ASSERT_EQ(damped_iterations(false, i, 2, dls.start_values, step_vector, 0, end), 0);
  EXPECT_EQ(end, damped_end::last_iteration);
}

}  // namespace
