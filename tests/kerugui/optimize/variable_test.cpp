// Variables of the medium and the read-only and reciprocal types, read and written on small
// lenses typed as a user types them, against arithmetic worked by hand; and the variable
// types a surface offers.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "ccl/argument_choices.h"
#include "ccl/builtin_call.h"
#include "ccl/choice_lists.h"
#include "ccl/ccl_values.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"

namespace {

class variable_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
  }

  // One variable of the typed key on surface s; its record.
  static variable_record& variable(const std::string& key, int s) {
    type({"VAR NEW", "V 1 " + std::to_string(s) + " 0 " + key, "END"});
    EXPECT_EQ(last_variable_index, 0) << key;
    return variables[0];
  }
  static void write(variable_record& v, double x) {
    write_variable_value(v, x);
    ASSERT_EQ(lens_setup(), 0);
  }
  static double read(const variable_record& v) { return read_variable_value(v.type, v.surface, v.sub_index); }
};

TEST_F(variable_test, ModelGlassIndexWithTwoWavelengthsKeepsTheDifference) {
  type({"LEN NEW \"two\"", "WV 0.4861 0.5876", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.51 1.5", "NXT", "RD -50",
        "TH 40", "END 3"});
  variable_record& n = variable("INDEX", 1);
  EXPECT_DOUBLE_EQ(read(n), 1.51);
  write(n, 1.6);
  // 1.5 + (1.6 - 1.51): the second index follows the first.
  EXPECT_NEAR(surface(1).index_after[0], 1.6, 1e-12);
  EXPECT_NEAR(surface(1).index_after[1], 1.59, 1e-12);
  // With two wavelengths the dispersion factor reads 1.
  EXPECT_DOUBLE_EQ(read_variable_value(6, 1, 0), 1.0);
}

TEST_F(variable_test, ModelGlassIndexAndDispersionWithThreeWavelengths) {
  type({"LEN NEW \"three\"", "WV 0.5876 0.4861 0.6563", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.52 1.53 1.515",
        "NXT", "RD -50", "TH 40", "END 3"});
  type({"VAR NEW", "V 1 1 0 DISP", "V 2 1 0 INDEX", "END"});
  ASSERT_EQ(last_variable_index, 1);
  // The index is sorted before the dispersion of its surface, whose write reads it.
  EXPECT_EQ(variables[first_sorted_variable].type, 5);
  variable_record& d = variables[0].type == 6 ? variables[0] : variables[1];
  variable_record& n = variables[0].type == 5 ? variables[0] : variables[1];
  const double d0 = read(d);
  const double spread = surface(1).index_after[1] - surface(1).index_after[2];
  EXPECT_NEAR(spread, 0.015, 1e-12);
  // A new dispersion factor moves the spread of the second and third indices, not the first;
  // read back it is the factor written.
  write(d, d0 + 0.5);
  EXPECT_NEAR(surface(1).index_after[0], 1.52, 1e-12);
  EXPECT_NEAR(read(d), d0 + 0.5, 1e-9);
  EXPECT_GT(std::fabs(surface(1).index_after[1] - surface(1).index_after[2] - spread), 1e-4);
  // A new index keeps the dispersion variable's factor.
  write(n, 1.62);
  EXPECT_NEAR(surface(1).index_after[0], 1.62, 1e-12);
  EXPECT_NEAR(read(d), d0 + 0.5, 1e-9);
}

TEST_F(variable_test, GradientCoefficientsAndTheirDispersion) {
  type({"LEN NEW \"rod\"", "WV 0.5876 0.4861 0.6563", "EBR 2", "NXT", "TH 12", "GLA N16 1.6 1.6 1.6", "GDT SEL",
        "NR1 WV1 0.12", "NR1 WV2 0.11", "NR1 WV3 0.10", "NXT", "TH 30", "END 3"});
  struct gradient_case {
    const char* key;
    double read, written, c1, c2, c3;
  };
  // V = c1 / (c2 - c3) = 12 and P = (c1 - c3) / (c2 - c3) = 2 at the start; a new V or P
  // keeps the other, a new first coefficient keeps both.
  const gradient_case cases[] = {
      {"NR1V", 12, 24, 0.12, 0.12 * 23 / 24, 0.12 * (1 - 2.0 / 24)},
      {"NR1P", 2, 3, 0.12, 0.12 * 10 / 12, 0.12 * (1 - 3.0 / 12)},
      {"NR1", 0.12, 0.24, 0.24, 0.24 * 11 / 12, 0.24 * (1 - 2.0 / 12)},
      {"NR1W2", 0.11, 0.115, 0.12, 0.115, 0.10},
  };
  for (const gradient_case& g : cases) {
    type({"LEN", "NXT", "NR1 WV1 0.12", "NR1 WV2 0.11", "NR1 WV3 0.10", "END"});
    variable_record& v = variable(g.key, 1);
    EXPECT_NEAR(read(v), g.read, 1e-12) << g.key;
    write(v, g.written);
    const double* c = surface(1).grin_record->coefficients[0];
    EXPECT_NEAR(c[0], g.c1, 1e-12) << g.key;
    EXPECT_NEAR(c[1], g.c2, 1e-12) << g.key;
    EXPECT_NEAR(c[2], g.c3, 1e-12) << g.key;
  }
}

// The default derivative steps of asphere and diffractive coefficients follow the aperture
// power of their term. EBR 5 (no aperture), index 1.5 after air (dn 0.5), first wavelength
// 0.5: w = 0.0001 x 0.5 = 5e-5 and a coefficient of aperture power e gets 5e-5 / (0.5 x 5^e)
// to two digits. Asphere kinds: ASR terms in a^(2s), ARA in a^s, ASX and AXA in a^T(s),
// T(s) = floor(sqrt(8s + 1) / 2 - 1/2) (T(3) = T(5) = 2, T(6) = 3); the others, and a surface
// without an asphere, take OPDI. A diffractive coefficient takes 0.0001 DWV / a^e, e = 2s
// for DFR, s for DRA, T(s) for DFX and DXA, 0 for the other kinds.
TEST_F(variable_test, CoefficientDefaultStepsFollowTheTermsAperturePower) {
  type({"LEN NEW \"asphere\"", "WV 0.5", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5", "ASP ASR 8", "NXT", "RD -50",
        "TH 40", "END 3", "OPDI 3e-7"});
  ASSERT_NE(surface(1).asphere_record, nullptr);
  const auto step = [](int type, int sub_index, int surface = 1) {
    variable_record v{};
    v.type = type;
    v.surface = surface;
    v.sub_index = sub_index;
    default_variable_step(v);
    return v.step;
  };
  // Surface 2 has neither record.
  EXPECT_DOUBLE_EQ(step(20, 3, 2), 3e-7);
  EXPECT_DOUBLE_EQ(step(21, 2, 2), 3e-7);
  struct asphere_case {
    int kind, sub_index;  // ASR 1, ASX 2, BIC 6, ARA 12, AXA 13
    double step;
  };
  for (const asphere_case c : {asphere_case{1, 3, 6.4e-9}, asphere_case{12, 3, 8e-7}, asphere_case{2, 3, 4e-6},
                               asphere_case{2, 5, 4e-6}, asphere_case{13, 6, 8e-7}, asphere_case{6, 3, 3e-7}}) {
    surface(1).asphere_record->asphere_kind = static_cast<byte_t>(c.kind);
    EXPECT_NEAR(step(20, c.sub_index) / c.step, 1, 1e-12) << c.kind << " " << c.sub_index;
  }
  surface(1).diffractive_record = alloc_diffractive_record(8, 8, nullptr);
  ASSERT_NE(surface(1).diffractive_record, nullptr);
  surface(1).diffractive_record->DWV = 0.5;
  struct diffractive_case {
    int kind, sub_index;
    double step;
  };
  for (const diffractive_case c :
       {diffractive_case{0, 2, 8e-8}, diffractive_case{2, 3, 4e-7}, diffractive_case{1, 6, 4e-7},
        diffractive_case{3, 5, 2e-6}, diffractive_case{4, 5, 5e-5}}) {
    surface(1).diffractive_record->doe_kind = static_cast<byte_t>(c.kind);
    EXPECT_NEAR(step(21, c.sub_index) / c.step, 1, 1e-12) << c.kind << " " << c.sub_index;
  }
}

TEST_F(variable_test, ReciprocalAndReadOnlyTypes) {
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "AP 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
        "END 3"});
  // The sag of R 50 at height 5: 50 - sqrt(2500 - 25).
  variable_record& edge = variable("EDGE", 1);
  const double sag = 50 - std::sqrt(2475.0);
  EXPECT_NEAR(read(edge), sag, 1e-12);
  write(edge, 3);
  EXPECT_NEAR(read(edge), sag, 1e-12);
  EXPECT_DOUBLE_EQ(surface(1).CV, 0.02);
}

// The types offered for a surface follow what the surface has: the solved thickness of the
// last surface is no TH variable, the image surface has no medium to vary.
TEST_F(variable_test, TypeListOffersWhatTheSurfaceHas) {
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "PY 0",
        "END 3"});
  struct offer_case {
    int surface;
    std::vector<std::string> offered, refused;
  };
  const offer_case cases[] = {
      {1, {"CV", "CC", "TH", "INDEX", "DISP", "EDGE"}, {"AP", "AD", "DCX", "THS", "NR1", "PFLI", "FCV", "CVS"}},
      {2, {"CV", "CC"}, {"TH", "INDEX", "DISP"}},
      {3, {"CV", "EDGE"}, {"INDEX", "DISP", "GNZ_"}},
  };
  for (const offer_case& c : cases) {
    ccl_value** args = reset_scratch_arguments();
    args[2]->type = ccl_type_int;
    args[2]->value.i = c.surface;
    EXPECT_EQ(ccl_call_builtin(ccl_command, std::span(args, 5), list_variable_types_command), 0);
    std::vector<std::string> keys;
    for (int k = 0; k < ccl_list_count; ++k) keys.emplace_back(skip_item_key(ccl_list[k].name));
    const auto has = [&keys](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (const std::string& key : c.offered) EXPECT_TRUE(has(key)) << "surface " << c.surface << " " << key;
    for (const std::string& key : c.refused) EXPECT_FALSE(has(key)) << "surface " << c.surface << " " << key;
  }
}

}  // namespace
