// Tolerance records typed through the tolerance commands, their defaults by diameter class
// and the element marks, against element wedges worked by hand from the radii.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_items.h"
#include "raytrace/lens_setup.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "optimize/optimize.h"
#include "optimize/tolerance.h"

namespace {

class tolerance_record_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_optimize_builtins();
  }

  // A singlet of radii +50 / -50 and thickness 5, both apertures ap, air before and after.
  static void singlet(double ap, const std::vector<std::string>& more = {}) {
    type({"LEN NEW \"\"", "EBR 2", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP " + std::to_string(ap), "NXT",
          "RD -50", "TH 40", "AP " + std::to_string(ap), "END 3"});
    type(more);
    set_up();
  }

  static void set_up() { ASSERT_EQ(lens_setup(), 0); }

  static std::vector<int> marks() {
    std::vector<int> m(image_surface);
    mark_elements(m.data(), image_surface);
    return m;
  }

  // The record of s with its defaults filled.
  static const surface_tolerances& filled(int s) {
    surface_tolerances* t = ensure_surface_tolerances(s);
    const std::vector<int> m = marks();
    fill_default_tolerances(s, m.data());
    return *t;
  }
};

TEST_F(tolerance_record_test, DiameterClassesIncludeTheirUpperLimits) {
  const struct {
    double diameter_mm;
    int cls;
  } cases[] = {{0, 0}, {10, 0}, {10.0001, 1}, {30, 1}, {100, 2}, {100.0001, 3}, {-40, 2}};
  for (const auto& c : cases) EXPECT_EQ(diameter_class(c.diameter_mm / 2), c.cls) << c.diameter_mm;
}

// A singlet of apertures 12 (diameter 24 mm, class 1): wedge 20 arc minutes on both faces,
// so the wedge sum is (20' in radians) / |CV1 - CV2| = 0.0058178 / 0.04 = 0.14544 mm, fitted
// to 0.15; its tilt is 0.14544 x 0.02 rad = 10 arc minutes = 0.1667 degrees, fitted to 0.17.
TEST_F(tolerance_record_test, SingletDefaultsFollowClassMediumAndWedge) {
  singlet(12);
  num_wavelengths = 2;
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 3}));
  const surface_tolerances& front = filled(1);
  EXPECT_DOUBLE_EQ(front.value[tol_THT], 0.2);
  EXPECT_DOUBLE_EQ(front.value[tol_SPT], 10);
  EXPECT_DOUBLE_EQ(front.value[tol_IRT], 2);
  EXPECT_DOUBLE_EQ(front.value[tol_RNT], 0.001);
  EXPECT_EQ(front.value[tol_VNT], 0.0);  // two wavelengths give no dispersion tolerance
  EXPECT_DOUBLE_EQ(front.value[tol_TLT], 20.0 / 60);
  EXPECT_NEAR(front.value[tol_CDX], 0.15, 1e-12);
  EXPECT_NEAR(front.value[tol_CDY], 0.15, 1e-12);
  EXPECT_NEAR(front.value[tol_CCA], 0.17, 1e-12);
  const surface_tolerances& back = filled(2);
  EXPECT_EQ(back.value[tol_RNT], 0.0);
  EXPECT_EQ(back.value[tol_CDX], 0.0);
  EXPECT_EQ(back.value[tol_CCA], 0.0);
  // The lens items show the same element defaults without a record being filled.
  EXPECT_NEAR(*static_cast<double*>(lens_item_address(item_CDX, 1, 0)), 0.15, 1e-12);
  EXPECT_NEAR(*static_cast<double*>(lens_item_address(item_CCB, 1, 0)), 0.17, 1e-12);
}

TEST_F(tolerance_record_test, UnitsScaleThicknessAndTiltDefaults) {
  const struct {
    std::vector<std::string> lines;
    int kind;
    double expected;
  } cases[] = {
      {{"TTUN Sec"}, tol_TLT, 1800},  // class 0: 30 arc minutes
      {{"TTUN Rad"}, tol_TBT, 30.0 / 60 * std::numbers::pi / 180},
      {{"UNI 25.4"}, tol_THT, 0.8 / 25.4},  // 8 inches: class 3
  };
  for (const auto& c : cases) {
    singlet(4, c.lines);
    EXPECT_NEAR(filled(1).value[c.kind], c.expected, 1e-15) << c.lines[0];
  }
}

// Radii of 0.05 give a wedge sum far below the least decentration, radii of 1e5 one far above
// the largest: the limits show. In inches the factor is 0.04, not 1 / 25.4.
TEST_F(tolerance_record_test, ElementDecentrationStaysWithinItsLimits) {
  const struct {
    const char* unit;
    double radius;
    double expected;
  } cases[] = {{"UNI 1", 0.05, 0.01}, {"UNI 1", 1e5, 0.5}, {"UNI 25.4", 0.05, 0.0004}, {"UNI 25.4", 1e5, 0.02}};
  for (const auto& c : cases) {
    type({"LEN NEW \"\"", c.unit, "EBR 0.01", "NXT", "RD " + std::to_string(c.radius), "TH 0.1", "GLA N15 1.5 1.5 1.5",
          "AP 0.02", "NXT", "RD " + std::to_string(-c.radius), "TH 4", "AP 0.02", "END 3"});
    set_up();
    EXPECT_NEAR(filled(1).value[tol_CDX], c.expected, 1e-15) << c.unit << " " << c.radius;
  }
}

TEST_F(tolerance_record_test, ElementsAreRunsFromAirToAir) {
  const struct {
    std::vector<std::string> lines;
    std::vector<int> marks;
  } cases[] = {
      // cemented doublet: one element
      {{"NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -30", "TH 2", "GLA N17 1.7 1.7 1.7", "NXT", "RD -100",
        "TH 40", "END 4"},
       {0, 1, 2, 3}},
      // glass up to the image surface: no complete element
      {{"NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "END 2"}, {0, 0}},
      // a dummy in front of a singlet
      {{"NXT", "TH 3", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "END 4"}, {0, 0, 1, 3}},
  };
  for (const auto& c : cases) {
    type({"LEN NEW \"\"", "EBR 2"});
    type(c.lines);
    set_up();
    EXPECT_EQ(marks(), c.marks);
  }
  // On the doublet's middle surface every element kind is forced to 0, even a typed one.
  type({"LEN NEW \"\"", "EBR 2", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -30", "TH 2",
        "GLA N17 1.7 1.7 1.7", "CDX 0.3", "NXT", "RD -100", "TH 40", "END 4"});
  set_up();
  EXPECT_EQ(filled(2).value[tol_CDX], 0.0);
}

TEST_F(tolerance_record_test, DummyGetsThicknessOnlyAndHeldValuesStay) {
  type({"LEN NEW \"\"", "EBR 2", "NXT", "TH 3", "AP 20", "THT HLD 0.5", "SPT 3", "NXT", "RD 50", "TH 5",
        "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "END 4"});
  set_up();
  surface_tolerances* t = surface(1).tolerance_record;
  ASSERT_NE(t, nullptr);
  t->status[tol_SPT] = 0;  // back to its default
  const surface_tolerances& dummy = filled(1);
  EXPECT_EQ(dummy.value[tol_THT], 0.5);
  EXPECT_EQ(dummy.status[tol_THT], 2);
  EXPECT_EQ(*static_cast<double*>(lens_item_address(item_THT, 1, 0)), 0.5);
  for (int kind : {tol_SPT, tol_IRT, tol_DCT, tol_DXT, tol_TLT, tol_TBT, tol_RNT})
    EXPECT_EQ(dummy.value[kind], 0.0) << kind;
  // A dummy with no held value takes the class thickness (aperture 20: class 2, 0.4 mm).
  t->status[tol_THT] = 0;
  EXPECT_DOUBLE_EQ(filled(1).value[tol_THT], 0.4);
}

TEST_F(tolerance_record_test, TypedTolerancesClearTheirResultEntries) {
  singlet(12);
  tolerance_result* saved[tolerance_kind_count];
  for (int k = 0; k < tolerance_kind_count; ++k) saved[k] = tolerance_results[k];
  tolerance_result table_dct[4] = {}, table_dxt[4] = {}, table_spt[4] = {}, table_tht[4] = {};
  tolerance_results[tol_DCT] = table_dct;
  tolerance_results[tol_DXT] = table_dxt;
  tolerance_results[tol_SPT] = table_spt;
  tolerance_results[tol_THT] = table_tht;
  const std::int32_t rows_before = tolerance_result_rows;
  tolerance_result_rows = 4;
  for (tolerance_result* table : {table_dct, table_dxt, table_spt, table_tht})
    for (int s = 0; s < 4; ++s) table[s] = {1, 2, 3, 4, nullptr, nullptr, nullptr, 1, 1};
  current_surface = 2;
  type({"DCT 0.02", "TWL 0.6328"});
  EXPECT_EQ(table_dct[2].done, 0);
  EXPECT_EQ(table_dxt[2].valid, 0);  // coupled to DCT
  EXPECT_EQ(table_dct[1].done, 1);
  EXPECT_EQ(table_tht[2].done, 1);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(table_spt[s].plus_change, 0.0) << s;
  tolerance_result_rows = rows_before;
  for (int k = 0; k < tolerance_kind_count; ++k) tolerance_results[k] = saved[k];
}

TEST_F(tolerance_record_test, StatisticsSumEachPairByItsSigns) {
  const struct {
    std::vector<std::pair<double, double>> entries;
    double positive, negative, squares;
  } cases[] = {
      {{{0.3, 0.1}, {-0.2, -0.4}}, 0.3, -0.4, 0.09 + 0.16},
      {{{0.2, -0.1}}, 0.2, -0.1, 0.04},
      {{{-0.1, 0.2}}, 0.2, -0.1, 0.04},
      {{{0, 0}}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    tolerance_statistics = {};
    for (auto [p, m] : c.entries) {
      tolerance_result e{};
      e.plus_change = p;
      e.minus_change = m;
      accumulate_tolerance_statistics(e, 0);
    }
    EXPECT_NEAR(tolerance_statistics.positive, c.positive, 1e-15);
    EXPECT_NEAR(tolerance_statistics.negative, c.negative, 1e-15);
    EXPECT_NEAR(tolerance_statistics.squares, c.squares, 1e-15);
  }
}

}  // namespace
