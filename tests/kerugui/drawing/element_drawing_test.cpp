// Element drawings read back from the window's display list: the section's geometry in the
// drawing's own units (calibrated on the thickness dimension's end symbols and the centre
// mark), the dimension and aspheric texts and the title block.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"
#include "ccl/messages.h"
#include "drawing/drawing.h"
#include "graphics/gfx_window.h"
#include "graphics/list_items.h"
#include "graphics/stroke_font.h"
#include "lens/lens_services.h"
#include "lens_entry_fixture.h"

namespace {

struct placed_text {
  double x, y;
  std::string text;
};

class element_drawing : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    gfx_reset_subsystem();
    ASSERT_EQ(amo_load_messages(), 0);
    ASSERT_EQ(gfx_load_stroke_font(), 0);
    bitmap_ = std::make_unique<platform::Bitmap>(1000, 714, platform::rgb(0, 0, 0));
    dc_ = std::make_unique<platform::DeviceContext>(&bitmap_->image());
    gfx_window_attach(1, 1000, 714, platform::no_window, dc_.get());
    gfx_set_output_window(1);
    register_drawing_builtins();
  }
  void TearDown() override {
    gfx_reset_subsystem();
    lens_entry_test::TearDown();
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
      for (std::size_t k = 0; k + 1 < item.payload.size(); k += 2) points.push_back({double(item.payload[k]), double(item.payload[k + 1])});
      out.push_back(points);
    }
    return out;
  }

  std::unique_ptr<platform::Bitmap> bitmap_;
  std::unique_ptr<platform::DeviceContext> dc_;
};

TEST_F(element_drawing, PlanoConvexHasAStraightRightSide) {
  // R 50 then flat, TH 5, 25 mm across: t = 12.5, u = 2.5.
  type({"LEN NEW \"plano-convex\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 12.5",
        "ELMTTL \"PCX\" \"P-1\" \"13 Dec 2026\" 0", "ELMMED 25 0.1 0.16 3 20 0 0 1 1 0", "NXT", "TH 48", "AP 12.5",
        "END 3"});
  service_output.clear();
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  EXPECT_TRUE(reported("box", -979)) << service_output;
  const double t = 12.5, u = 2.5;
  // The thickness dimension's end symbols stand at (-u, -1.4 t) and (u, -1.4 t), the centre
  // mark at the origin.
  const placed_text start = text("@H"), end = text("@G"), centre = text("@L");
  const double kx = (end.x - start.x) / (2 * u), ky = (start.y - centre.y) / (-1.4 * t);
  ASSERT_GT(kx, 0);
  const auto at = [&](double x, double y) { return std::pair{centre.x + kx * x, centre.y + ky * y}; };
  const auto near = [](std::pair<double, double> a, std::pair<double, double> b) {
    return std::abs(a.first - b.first) <= 1.5 && std::abs(a.second - b.second) <= 1.5;
  };
  bool straight_side = false, extension = false;
  for (const auto& p : polylines()) {
    if (p.size() != 2) continue;
    straight_side |= near(p[0], at(u, -t)) && near(p[1], at(u, t));
    extension |= near(p[0], at(u, -1.04 * t)) && near(p[1], at(u, -1.5 * t));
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

}  // namespace
