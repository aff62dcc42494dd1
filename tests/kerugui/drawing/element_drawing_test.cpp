// Element drawings read back from the window's display list: the section's geometry in the
// drawing's own units (calibrated on the thickness dimension's end symbols and the centre
// mark), the dimension and aspheric texts and the title block.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"
#include "ccl/messages.h"
#include "drawing/drawing.h"
#include "graphics/gfx_window.h"
#include "graphics/list_items.h"
#include "graphics/stroke_font.h"
#include "../recording_sink.h"
#include "lens_entry_fixture.h"
#include "../graphics/drawn_lens_fixture.h"

namespace {

struct placed_text {
  double x, y;
  std::string text;
};

class element_drawing : public drawn_lens_test {
 protected:
  void SetUp() override {
    drawn_lens_test::SetUp();
    window_.attach(1000, 714);
    register_drawing_builtins();
  }

  static std::vector<placed_text> texts() {
    std::vector<placed_text> out;
    for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
      const std::size_t first = item.code == gfx_item_text ? 2 : item.code == gfx_item_rotated_text ? 4 : 0;
      if (first == 0 || item.payload.size() < first) continue;
      std::string text;
      for (std::size_t k = first; k < item.payload.size(); ++k)
        for (int c : {item.payload[k] & 0xFF, (item.payload[k] >> 8) & 0xFF})
          if (c != 0) text += static_cast<char>(c);
      out.push_back({double(item.payload[0]), double(item.payload[1]), text});
    }
    return out;
  }
  static bool has_text(const std::string& text) {
    const std::vector<placed_text> all = texts();
    return std::any_of(all.begin(), all.end(), [&](const placed_text& t) { return t.text == text; });
  }
  static placed_text text(const std::string& wanted) {
    const std::vector<placed_text> all = texts();
    const auto it = std::find_if(all.begin(), all.end(), [&](const placed_text& t) { return t.text == wanted; });
    EXPECT_NE(it, all.end()) << wanted;
    return it == all.end() ? placed_text{0, 0, ""} : *it;
  }
  static std::vector<std::vector<std::pair<double, double>>> polylines() {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
      if (item.code != gfx_item_polyline) continue;
      std::vector<std::pair<double, double>> points;
      for (std::size_t k = 0; k + 1 < item.payload.size(); k += 2)
        points.push_back({double(item.payload[k]), double(item.payload[k + 1])});
      out.push_back(points);
    }
    return out;
  }

  static int marker_count() {
    int n = 0;
    for (const gfx_list_item& item : gfx_list_items(*gfx_cur))
      if (item.code == gfx_item_markers) n += item.value;
    return n;
  }
  static int text_count(const std::string& wanted) {
    const std::vector<placed_text> all = texts();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const placed_text& t) { return t.text == wanted; }));
  }
  // Drawing coordinates of the section, scaled on the thickness dimension line at y = -1.4 t
  // and the centre mark at the origin (its glyph named by the thickness ratio); the scales are
  // equal, so widths come out in millimetres too.
  struct section_frame {
    double x0, y0, kx, ky;
    std::pair<double, double> at(double x, double y) const { return {x0 + kx * x, y0 + ky * y}; }
    bool near(std::pair<double, double> p, double x, double y) const {
      const auto q = at(x, y);
      return std::abs(p.first - q.first) <= 1.5 && std::abs(p.second - q.second) <= 1.5;
    }
  };
  static section_frame frame(double t, const std::string& centre_glyph) {
    const placed_text start = text("@H"), centre = text(centre_glyph);
    const double ky = (centre.y - start.y) / (1.4 * t);
    return {centre.x, centre.y, std::abs(ky), ky};
  }
  // Whether a polyline passes through every point, in order of appearance.
  static bool has_polyline_through(const section_frame& f, const std::vector<std::pair<double, double>>& points) {
    for (const auto& line : polylines()) {
      bool all = true;
      for (const auto& point : points)
        all = all && std::any_of(line.begin(), line.end(),
                                 [&](const auto& p) { return f.near(p, point.first, point.second); });
      if (all) return true;
    }
    return false;
  }
};

TEST_F(element_drawing, PlanoConvexHasAStraightRightSide) {
  // R 50 then flat, TH 5, 25 mm across: t = 12.5, u = 2.5.
  type({"LEN NEW \"plano-convex\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 12.5",
        "ELMTTL \"PCX\" \"P-1\" \"13 Dec 2026\" 0", "ELMMED 25 0.1 0.16 3 20 0 0 1 1 0", "NXT", "TH 48", "AP 12.5",
        "END 3"});
  recorded_output.clear();
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  EXPECT_TRUE(reported("box", -979)) << recorded_output;
  const double t = 12.5, u = 2.5;
  const section_frame f = frame(t, "@L");
  // Equal scales: the thickness dimension's end symbols stand u either side of the centre.
  EXPECT_NEAR((text("@G").x - text("@H").x) / (2 * f.kx), u, 0.05);
  bool straight_side = false, extension = false;
  for (const auto& p : polylines()) {
    if (p.size() != 2) continue;
    straight_side |= f.near(p[0], u, -t) && f.near(p[1], u, t);
    extension |= f.near(p[0], u, -1.04 * t) && f.near(p[1], u, -1.5 * t);
  }
  EXPECT_TRUE(straight_side);
  EXPECT_TRUE(extension);
  // Equal tolerances give one plus-minus text; the title block names the standard with a date.
  EXPECT_TRUE(has_text("@p 25.0"));
  EXPECT_TRUE(has_text("@t0.1"));
  EXPECT_TRUE(has_text("Ind. acc. ISO 10110"));
  EXPECT_TRUE(has_text("PCX"));
  EXPECT_TRUE(has_text(" R  @K"));
}

TEST_F(element_drawing, UnequalTolerancesConicsAndNoDate) {
  type({"LEN NEW \"conic\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 12.5", "CC -1",
        "ELMTTL \"\" \"\" \"\" 0", "ELMMED 25 0.1 0.16 3 20 0 0 1 1 0 0.05", "NXT", "RD -50", "TH 48", "AP 12.5",
        "END 3"});
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  EXPECT_TRUE(has_text("+0.1"));
  EXPECT_TRUE(has_text("-0.05"));
  EXPECT_FALSE(has_text("@t0.1"));
  EXPECT_TRUE(has_text("Conic Surface"));
  EXPECT_TRUE(has_text("CC -1.0"));
  EXPECT_FALSE(has_text("Ind. acc. ISO 10110"));
}

TEST_F(element_drawing, AConcaveLeftSmallerThanTheElementIsDrawnToItsOwnDiameter) {
  // Meniscus R -40 / -25, TH 5, the left surface 16 mm across in a 25 mm element: t = 12.5,
  // u = 2.5, wL = 8. Sag of R -40 at 8: 8 s / (1 + sqrt(1 - s^2)) with s = -0.2, -0.808164.
  type({"LEN NEW \"meniscus\"", "EBR 8", "NXT", "RD -40", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 8",
        "ELMMED 25 0.1 0.16 3 20 0 0 1 1 0", "NXT", "RD -25", "TH 48", "AP 12.5", "END 3"});
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  const double t = 12.5, u = 2.5, x = -8 * 0.2 / (1 + std::sqrt(0.96)) - u;
  EXPECT_NEAR(x, -3.308164, 1e-6);
  const section_frame f = frame(t, "@L");
  // The curve ends at the left surface's own height, edge pieces go on to the element's edge.
  EXPECT_TRUE(has_polyline_through(f, {{x, -t}, {x, -8}, {-u, 0}, {x, 8}, {x, t}}));
  // A reference diameter for the smaller surface; the right surface spans the element.
  EXPECT_TRUE(has_text("(@p 16.0)"));
  EXPECT_FALSE(has_text("(@p 25.0)"));
  EXPECT_TRUE(has_text("@p 25.0"));
}

TEST_F(element_drawing, AThickElementIsDrawnBroken) {
  // TH 40 over 10 mm: v = 20 / 5 = 4 > 1.2, so u = 1.2 t = 6 and the centre mark is O.
  type({"LEN NEW \"rod\"", "EBR 5", "NXT", "RD 50", "TH 40", "GLA N15 1.5 1.5 1.5", "AP 5", "NXT", "RD -50", "TH 48",
        "AP 5", "END 3"});
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  const double t = 5, u = 6, xb = 0.05 * u;
  const section_frame f = frame(t, "@O");
  EXPECT_NEAR((text("@G").x - text("@H").x) / (2 * f.kx), u, 0.05);
  // Break curves x = xb - (0.4 / t) y (y + t) below the axis: at y = -t + 5 t / 15, 0.444 to the right.
  const double y = -t + 5 * t / 15, bulge = -(0.4 / t) * y * (y + t);
  EXPECT_NEAR(bulge, 4.0 / 9, 1e-12);
  EXPECT_TRUE(has_polyline_through(f, {{-xb, -t}, {-xb + bulge, y}, {-xb, t}}));
  EXPECT_TRUE(has_polyline_through(f, {{xb, -t}, {xb + bulge, y}, {xb, t}}));
  // Split marks: each half wider than t / 2 gets two, at +-0.2 t and +-0.6 t.
  EXPECT_EQ(marker_count(), 16);
  EXPECT_TRUE(has_text("40.0"));
}

TEST_F(element_drawing, AMirrorHasNoThicknessNorSectionAndOneAsphericBlock) {
  // A paraboloid in air: R -200, CC -1, 40 mm across.
  type({"LEN NEW \"mirror\"", "EBR 20", "NXT", "RD -200", "CC -1", "TH -60", "RFL", "AP 20", "NXT", "TH 0", "END 2"});
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  EXPECT_FALSE(has_text("@H"));
  EXPECT_FALSE(has_text("@G"));
  EXPECT_EQ(marker_count(), 0);
  EXPECT_EQ(text_count("Conic Surface"), 1);
  EXPECT_EQ(text_count("CC -1.0"), 1);
  // The thickness text was only measured: the diameter dimension still has its width.
  EXPECT_TRUE(has_text("@p 40.0"));
  EXPECT_FALSE(has_text("4.0"));
  EXPECT_TRUE(has_text("Left Surface:"));
  EXPECT_FALSE(has_text("Right Surface:"));
  EXPECT_FALSE(has_text("Material Specification:"));
}

TEST_F(element_drawing, AStandardAsphereListsItsNonZeroTerms) {
  type({"LEN NEW \"asphere\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 12.5", "AD 1e-5",
        "AF -2e-9", "NXT", "RD -50", "TH 48", "AP 12.5", "END 3"});
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  const double t = 12.5;
  const section_frame f = frame(t, "@L");
  // The left block starts at (-1.65 t, 1.75 t) and steps down 0.1 t a line.
  const placed_text title = text("Standard Asphere");
  EXPECT_TRUE(f.near({title.x, title.y}, -1.65 * t, 1.75 * t)) << title.x << " " << title.y;
  const auto value_after = [&](const std::string& prefix) {
    for (const placed_text& p : texts())
      if (p.text.rfind(prefix, 0) == 0) return std::stod(p.text.substr(prefix.size()));
    ADD_FAILURE() << prefix;
    return 0.0;
  };
  EXPECT_DOUBLE_EQ(value_after("AD "), 1e-5);
  EXPECT_DOUBLE_EQ(value_after("AF "), -2e-9);
  for (const placed_text& p : texts()) {
    EXPECT_NE(p.text.rfind("AE ", 0), 0u) << p.text;
    EXPECT_NE(p.text.rfind("AG ", 0), 0u) << p.text;
  }
  EXPECT_EQ(text_count("Standard Asphere"), 1);
}

}  // namespace
