// What an element drawing states: the element's data derived from the lens (checked
// against thick-lens geometry and published glass data) and the ISO 10110 texts, exact to the
// blank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/element_drawings.h"
#include "drawing/element_iso_texts.h"
#include "lens/element_record.h"
#include "drawing/element_summary.h"
#include "lens/glass_catalog.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "lens/surface_record.h"
#include "lens_entry_fixture.h"

namespace {

class element_data : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_drawing_builtins();
  }
  void TearDown() override {
    set_pref_bool(pref_element_drawing_commas, 0);
    lens_entry_test::TearDown();
  }
  static const element_summary& prepared(int n) {
    EXPECT_EQ(element_drawing_prepare(n), 0);
    return current_element;
  }
};

std::vector<std::string> texts(const std::vector<indication_line>& lines) {
  std::vector<std::string> out;
  for (const indication_line& l : lines) out.push_back(l.text);
  return out;
}

TEST_F(element_data, BiconvexWithoutTolerancesTakesItsClassDefaults) {
  // 25 mm across: diameter class 1 (above 10, up to 30 mm).
  type({"LEN NEW \"biconvex\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N-BK7", "AP 12.5", "NXT", "RD -50", "TH 48",
        "AP 12.5", "END 3"});
  const element_summary& e = prepared(1);
  EXPECT_DOUBLE_EQ(e.thickness, 5);
  EXPECT_DOUBLE_EQ(e.thickness_tolerance, 0.2);
  EXPECT_DOUBLE_EQ(e.index_tolerance, 0.001);
  for (const element_surface_summary& s : e.sides) {
    EXPECT_DOUBLE_EQ(s.power, 10);
    EXPECT_DOUBLE_EQ(s.irregularity, 2);
    EXPECT_DOUBLE_EQ(s.centering, 20);
    EXPECT_DOUBLE_EQ(s.full_diameter, 25);
    EXPECT_EQ(s.kind, 0);
  }
  EXPECT_EQ(e.sides[0].surface, 1);
  EXPECT_DOUBLE_EQ(e.sides[0].radius, 50);
  EXPECT_DOUBLE_EQ(e.sides[1].radius, -50);
  // A new record takes the class of the element's real diameter, 25 mm.
  EXPECT_DOUBLE_EQ(surface(1).element_record->diameter, 25);
  EXPECT_DOUBLE_EQ(surface(1).element_record->tolerance_plus, 0.5);
  // d, F, C: the published Abbe number of N-BK7 is 64.17, its index at d 1.5168.
  EXPECT_NEAR(e.abbe, 64.17, 0.1);
  EXPECT_NEAR(e.index, 1.5168, 2e-4);
  EXPECT_DOUBLE_EQ(e.wavelength, 587.6);
  EXPECT_DOUBLE_EQ(e.abbe_tolerance, 0.8);
  ASSERT_FALSE(glass_catalog_names.empty());
  EXPECT_NE(e.material.find(" N-BK7"), std::string::npos) << e.material;
  EXPECT_GT(e.material.size(), std::string(" N-BK7").size());
}

TEST_F(element_data, TwoWavelengthsGiveNoAbbeNumber) {
  type({"LEN NEW \"two colours\"", "EBR 5", "WV 0.55 0.65", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.49", "AP 5", "NXT",
        "RD -50", "TH 48", "AP 5", "END 3"});
  const element_summary& e = prepared(1);
  EXPECT_EQ(e.abbe, 0);
  EXPECT_EQ(e.abbe_tolerance, 0);
  EXPECT_DOUBLE_EQ(e.wavelength, 550);
}

TEST_F(element_data, AMirrorBlankIsSizedFromItsSag) {
  struct mirror_case {
    std::string radius, aperture;
    double thickness;
  };
  // R +100, clear 20: 1.75 x (100 - sqrt(100^2 - 10^2)) = 1.75 x 0.50126; R -100 over 40 mm: 0.1 x 40.
  const std::vector<mirror_case> cases = {{"RD 100", "AP 10", 1.75 * (100 - std::sqrt(9900.0))},
                                          {"RD -100", "AP 20", 4.0}};
  for (const mirror_case& c : cases) {
    SCOPED_TRACE(c.radius);
    type({"LEN NEW \"mirror\"", "EBR 5", "NXT", c.radius, "TH -60", "RFL", c.aperture, "NXT", "TH 0", "END 2"});
    ASSERT_EQ(element_drawing_allowed(1), 1);
    const element_summary& e = prepared(1);
    EXPECT_NEAR(e.thickness, c.thickness, 5e-5);
    EXPECT_EQ(e.sides[0].kind, 2);
    EXPECT_EQ(e.sides[1].kind, 0);
    EXPECT_EQ(e.sides[1].radius, 0);
    EXPECT_EQ(e.sides[1].full_diameter, e.sides[0].full_diameter);
  }
  EXPECT_NEAR(1.75 * (100 - std::sqrt(9900.0)), 0.8772, 5e-5);
}

TEST_F(element_data, ANegativeThicknessPutsTheFirstSurfaceOnTheRight) {
  // After a mirror the light runs backwards: the element 2-3 lies to the left of surface 2.
  type({"LEN NEW \"folded\"", "EBR 5", "NXT", "RD -200", "TH 50", "NXT", "TH -20", "RFL", "NXT", "RD 40", "TH -4",
        "GLA N15 1.5 1.5 1.5", "AP 5", "NXT", "RD -40", "TH -30", "AP 5", "END 5"});
  const element_summary& e = prepared(3);
  EXPECT_EQ(e.sides[1].surface, 3);
  EXPECT_EQ(e.sides[0].surface, 4);
  EXPECT_DOUBLE_EQ(e.thickness, 4);
}

TEST_F(element_data, SurfaceColumnTexts) {
  struct column_case {
    const char* name;
    double power, irregularity, symmetric, rmst, rmsi, rmsa;
    std::vector<std::string> form;  // the 3/ line and the RMS lines after it
  };
  const std::vector<column_case> cases = {
      {"power and irregularity", 5, 1, 0, 0, 0, 0, {" 3/ 5(1)"}},
      {"no power", 0, 2, 0.5, 0, 0, 0, {" 3/ -(2/0.5)"}},
      {"RMS only", 0, 0, 0, 0, 0.05, 0, {" 3/ - RMSi < 0.05"}},
      {"two RMS terms", 5, 1, 0, 0.1, 0, 0.02, {" 3/ 5(1) RMSt < 0.1", "    RMSa < 0.02"}},
  };
  for (const column_case& c : cases) {
    SCOPED_TRACE(c.name);
    element_surface_summary s;
    s.radius = 25.5, s.clear_diameter = 20, s.power = c.power, s.irregularity = c.irregularity, s.centering = 0;
    element_surface_part p;
    p.symmetric_irregularity = c.symmetric, p.rmst = c.rmst, p.rmsi = c.rmsi, p.rmsa = c.rmsa;
    const std::vector<std::string> lines = texts(surface_indications(s, p, 0));
    ASSERT_GE(lines.size(), 4 + c.form.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + c.form.size()), c.form);
    EXPECT_EQ(lines[0], " R  25.5 CX");
    EXPECT_EQ(lines[4 + c.form.size()], " 4/ -");
  }
}

TEST_F(element_data, ImperfectionsTwoTermsALine) {
  element_surface_summary s;
  element_surface_part p;
  p.imperfection_count = 3, p.imperfection_grade = 0.16, p.coating_count = 2, p.coating_grade = 0.1;
  p.long_scratch_count = 1, p.long_scratch_grade = 0.01, p.edge_chip = 0.5;
  const std::vector<std::string> lines = texts(surface_indications(s, p, 1));
  const std::vector<std::string> expected = {" 5/ 3x0.16;  C 2x0.1;", "    L 1x0.01;  E 0.5"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
  EXPECT_EQ(lines[0], " R  @K");

  element_surface_part none;
  const std::vector<std::string> empty = texts(surface_indications(s, none, 1));
  EXPECT_NE(std::find(empty.begin(), empty.end(), " 5/ -"), empty.end());
}

TEST_F(element_data, CommasComeAfterTrimming) {
  set_pref_bool(pref_element_drawing_commas, 1);
  element_surface_summary s;
  s.radius = 25.5, s.power = 3.0, s.irregularity = 0.5;
  element_surface_part p;
  const std::vector<std::string> lines = texts(surface_indications(s, p, 0));
  EXPECT_EQ(lines[0], " R  25,5 CX");
  EXPECT_EQ(lines[4], " 3/ 3(0,5)");
  // On the right a positive radius is concave.
  EXPECT_EQ(texts(surface_indications(s, p, 1))[0], " R  25,5 CC");
}

TEST_F(element_data, LongCoatingTextsAreSmaller) {
  element_surface_summary s;
  element_surface_part p;
  p.coating = std::string(28, 'c');
  const std::vector<indication_line> lines = surface_indications(s, p, 0);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3].text, "@F@u\n" + p.coating);
  EXPECT_DOUBLE_EQ(lines[3].size, 1.4);
  // The 3/ line keeps the size in effect.
  EXPECT_EQ(lines[4].size, 0);
  EXPECT_EQ(lines[3].step, 1.2);
}

TEST_F(element_data, MaterialColumnTexts) {
  struct material_case {
    double wavelength, abbe;
    int stress, inhomogeneity, striae;
    double bubble_grade;
    std::vector<std::string> lines;
  };
  const std::vector<material_case> cases = {
      {550, 0, 0, 1, 0, 0, {" GLASS", " n(550 nm) 1.5@t0.001", " v  -", " 0/ -", " 1/ -", " 2/ 1;-"}},
      {587.6,
       64.17,
       20,
       0,
       0,
       0.16,
       {" GLASS", " n d 1.5@t0.001", " v d 64.17@t0.8%", " 0/ 20", " 1/ 3x0.16", " 2/ -;-"}},
  };
  for (const material_case& c : cases) {
    SCOPED_TRACE(c.wavelength);
    element_summary e;
    e.material = "GLASS", e.wavelength = c.wavelength, e.index = 1.5, e.index_tolerance = 0.001;
    e.abbe = c.abbe, e.abbe_tolerance = c.abbe != 0 ? 0.8 : 0;
    element_drawing_record r;
    r.stress_birefringence = static_cast<std::int16_t>(c.stress);
    r.inhomogeneity_class = static_cast<std::int8_t>(c.inhomogeneity),
    r.striae_class = static_cast<std::int8_t>(c.striae);
    r.bubble_count = 3, r.bubble_grade = c.bubble_grade;
    EXPECT_EQ(texts(material_indications(e, r)), c.lines);
  }
}

TEST_F(element_data, TextureSymbols) {
  element_drawing_record r;
  r.parts[0].polish_grade = '3', r.parts[0].texture_value_index = 4;
  r.parts[0].texture_number_1 = 5, r.parts[0].texture_number_2 = 3;
  r.parts[1].texture_value_index = 0, r.parts[1].texture_number_1 = 5;
  r.edge_texture_value_index = 1;
  EXPECT_EQ(texture_symbol_text(r, 0), "@AP3\n5\n5/3");
  EXPECT_EQ(texture_symbol_text(r, 1), "@A P");
  EXPECT_EQ(texture_symbol_text(r, 2), "@A G\n0.5");
  set_pref_bool(pref_element_drawing_commas, 1);
  EXPECT_EQ(texture_symbol_text(r, 2), "@A G\n0,5");
}

TEST_F(element_data, OnlyASurfaceThatQualifiesIsPrepared) {
  type({"LEN NEW \"singlet\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 48",
        "END 3"});
  EXPECT_EQ(element_drawing_prepare(2), -927);
  EXPECT_EQ(element_drawing_prepare(3), -927);
  EXPECT_EQ(surface(2).element_record, nullptr);
}

TEST_F(element_data, AnEdgeApertureSetsTheDiameters) {
  struct aperture_case {
    const char* name;
    int shape, entries;
    double full_diameter, clear_diameter;
  };
  // Limits 3 and 4: a rectangle reaches its corner, sqrt(3^2 + 4^2) = 5; an ellipse its larger
  // semi-axis, 4; a second clear-aperture entry cancels the first (the aperture, 2, holds).
  const std::vector<aperture_case> cases = {
      {"rectangle", 2, 1, 10, 10}, {"ellipse", 1, 1, 8, 8}, {"two entries", 2, 2, 4, 4}};
  for (const aperture_case& c : cases) {
    SCOPED_TRACE(c.name);
    type({"LEN NEW \"edge\"", "EBR 2", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 2", "NXT", "RD -50", "TH 48",
          "AP 2", "END 3"});
    surface_record& r = surface(1);
    r.special_apertures =
        static_cast<special_aperture*>(std::calloc(static_cast<std::size_t>(c.entries), sizeof(special_aperture)));
    r.special_aperture_count = static_cast<std::int16_t>(c.entries);
    for (int i = 0; i < c.entries; ++i) {
      special_aperture& a = r.special_apertures[i];
      a.sa_kind = static_cast<byte_t>(c.shape), a.sa_option = 4;
      a.sa_x[0] = -3, a.sa_x[1] = 3, a.sa_y[0] = -4, a.sa_y[1] = 4;
    }
    const element_summary& e = prepared(1);
    EXPECT_DOUBLE_EQ(e.sides[0].full_diameter, c.full_diameter);
    EXPECT_DOUBLE_EQ(e.sides[0].clear_diameter, c.clear_diameter);
    EXPECT_DOUBLE_EQ(e.sides[1].full_diameter, 4);
  }
}

TEST_F(element_data, AnUnderscoredGlassNameLosesItsPrefix) {
  // A private catalog glass named with a prefix and an underscore, with N-BK7's data.
  std::ifstream schott(std::string(KERU_BIN_DIR) + "/public/bin/glc/schott.glc");
  std::string line, bk7;
  while (std::getline(schott, line))
    if (line.rfind("N-BK7 ", 0) == 0) bk7 = line;
  ASSERT_FALSE(bk7.empty());
  std::ofstream(private_ + "/bin/glc/private.glc") << "1.0 1 PRIVATE\n"
                                                   << "P_BK7TEST " << bk7.substr(10) << "\n";
  load_glass_catalogs();
  type({"LEN NEW \"private glass\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA P_BK7TEST", "AP 5", "NXT", "RD -50", "TH 48",
        "AP 5", "END 3"});
  const element_summary& e = prepared(1);
  EXPECT_EQ(e.material.substr(e.material.size() - 8), " BK7TEST") << e.material;
  EXPECT_EQ(e.material.find("P_"), std::string::npos) << e.material;
  EXPECT_NEAR(e.index, 1.5168, 2e-4);
}

}  // namespace
