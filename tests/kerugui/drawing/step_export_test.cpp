// The STEP export as typed: the file frame and its time stamps, the records' number format
// and B-spline lists, which surfaces make up the solids, and what is refused.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawing/export_clock.h"
#include "drawing/step_exporter.h"
#include "drawing_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace fs = std::filesystem;

namespace {

export_time clock_at(long offset_seconds) {
  export_time t;
  t.year = 2026, t.month = 1, t.day = 1, t.hour = 0, t.minute = 45, t.second = 9;
  t.utc_offset_seconds = offset_seconds;
  return t;
}
export_time india() { return clock_at(5 * 3600 + 1800); }
export_time utc() { return clock_at(0); }
export_time west() { return clock_at(-3 * 3600); }

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string line_with(const std::string& text, const std::string& start) {
  const auto at = text.find(start);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

class step_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    set_export_clock(&india);
    folder_ = fs::path(private_) / "out";
    fs::create_directories(folder_);
    set_pref_string(pref_current_directory, folder_.c_str());
  }
  void TearDown() override {
    set_export_clock(nullptr);
    drawing_test::TearDown();
  }
  // Each export is read from a file of its own making: a typed export asks before it replaces one.
  std::string exported(const std::string& name = "lens.stp") {
    fs::remove(folder_ / name);
    EXPECT_EQ(run("export_step 0, \"" + name + "\""), 0);
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder_;
};

TEST_F(step_test, numbers_and_bspline_lists_have_the_lengths_the_format_demands) {
  EXPECT_EQ(step_real(0), "0.0000000000000");
  EXPECT_EQ(step_real(-1000), "-1000.0000000000");
  EXPECT_EQ(step_real(1e-20), "1.0000000000000E-20");
  step_exporter x;
  std::string text;
  x.attach(text);
  // An open curve of one cubic piece per three points after the first, and a closed one.
  std::vector<point3> points(19);
  std::vector<double> knots(7);
  std::vector<int> multiplicities{4, 3, 3, 3, 3, 3, 4};
  EXPECT_EQ(x.put_bspline_curve(points, multiplicities, knots, false), 20);
  std::string last = text.substr(text.rfind("#20="));
  EXPECT_NE(last.find(".UNSPECIFIED.,.F.,.F.,(4,3,3,3,3,3,4),("), std::string::npos) << last;
  EXPECT_EQ(count(last, "0.0000000000000"), 7);
  text.clear();
  x.attach(text);
  x.put_bspline_curve(points, multiplicities, knots, true);
  last = text.substr(text.rfind("#20="));
  EXPECT_NE(last.find(".UNSPECIFIED.,.T.,.F.,(4,3,"), std::string::npos) << last;
  text.clear();
  x.attach(text);
  points.assign(39 * 39, point3{});
  knots.assign(37, 0);
  EXPECT_EQ(x.put_bspline_surface(points, 39, knots), 1522);
  last = text.substr(text.rfind("#1522="));
  EXPECT_EQ(count(last, ",1"), 70);
  EXPECT_EQ(count(last, "0.0000000000000"), 74);
  // A loop lists at most 24 edges; a face without a second bound lists one.
  text.clear();
  x.attach(text);
  std::vector<int> edges(30, 7);
  x.put_edge_loop(edges);
  EXPECT_EQ(count(text, "#7"), 24);
  x.put_advanced_face("it's", 3, 0, 4, false);
  EXPECT_NE(text.find("#2=ADVANCED_FACE('it''s', (#3),#4,.F.);"), std::string::npos);
}

TEST_F(step_test, a_lens_without_elements_closes_with_the_world_placement_alone) {
  type({"LEN NEW \"air\"", "EBR 5", "NXT", "RD 50", "TH 5", "NXT", "RD -50", "TH 40", "END 3"});
  const std::string text = exported();
  EXPECT_NE(text.find("#56=AXIS2_PLACEMENT_3D('', #53, #54, #55);\n"
                      "#57=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#56),#52);\n"
                      "#58=SHAPE_DEFINITION_REPRESENTATION(#33,#57);\n"
                      "#59=MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(),#52);\n"
                      "ENDSEC;\nEND-ISO-10303-21;\n"),
            std::string::npos);
  EXPECT_EQ(text.rfind("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('STEP AP203'),'2;1');\nFILE_NAME('", 0), 0u);
}

TEST_F(step_test, the_time_stamps_carry_the_zone_offset_with_its_minutes) {
  struct zone_case {
    export_clock_function clock;
    std::string offset;
  };
  const zone_case zones[] = {{&india, "#6=COORDINATED_UNIVERSAL_TIME_OFFSET( 5, 30, .AHEAD. );"},
                             {&utc, "#6=COORDINATED_UNIVERSAL_TIME_OFFSET( 0, 0, .BEHIND. );"},
                             {&west, "#6=COORDINATED_UNIVERSAL_TIME_OFFSET( 3, 0, .BEHIND. );"}};
  singlet();
  for (const auto& z : zones) {
    set_export_clock(z.clock);
    const std::string text = exported();
    EXPECT_EQ(line_with(text, "#6="), z.offset);
    EXPECT_EQ(line_with(text, "#7="), "#7=CALENDAR_DATE(2026, 1, 1);");
    EXPECT_EQ(line_with(text, "#8="), "#8=LOCAL_TIME(0, 45, 9.0, #6);");
    EXPECT_NE(text.find("', '2026-01-01T00:45:09', ('Unknown')"), std::string::npos);
    EXPECT_EQ(exported(), text);
  }
  // Quotes and backslashes in the path are doubled.
  const std::string odd = exported("it's\\x.stp");
  EXPECT_NE(odd.find("FILE_NAME('" + (folder_ / "it''s\\\\x.stp").string() + "'"), std::string::npos);
}

TEST_F(step_test, elements_are_found_where_glass_meets_air_or_glass_and_at_mirrors) {
  struct scan_case {
    const char* name;
    std::vector<std::string> lens;
    int solids;
  };
  const std::string glass = "GLA N15 1.5 1.5 1.5", other = "GLA N16 1.6 1.6 1.6";
  const scan_case cases[] = {
      {"singlet", {"NXT", "RD 50", "TH 5", glass, "NXT", "RD -50", "TH 40", "END 3"}, 1},
      {"doublet",
       {"NXT", "RD 50", "TH 5", glass, "NXT", "RD -50", "TH 2", other, "NXT", "RD -200", "TH 40", "END 4"},
       2},
      {"triplet",
       {"NXT", "RD 50", "TH 5", glass, "NXT", "RD -50", "TH 2", other, "NXT", "RD 100", "TH 3", glass, "NXT", "RD -200",
        "TH 40", "END 5"},
       3},
      {"mirror", {"NXT", "RD -200", "TH -100", "RFL", "NXT", "TH 0", "END 3"}, 1},
      {"mirrored back",
       {"NXT", "RD 50", "TH 5", glass, "NXT", "RD -100", "TH -5", "RFL", "NXT", "RD 50", "TH -40", "END 4"},
       1},
      // Two dummy surfaces inside the glass are passed over; four are too many.
      {"two inside",
       {"NXT", "RD 50", "TH 1", glass, "NXT", "TH 1", glass, "NXT", "TH 1", glass, "NXT", "RD -50", "TH 40", "END 5"},
       1},
      {"four inside",
       {"NXT", "RD 50", "TH 1", glass, "NXT",  "TH 1", glass, "NXT",    "TH 1",  glass,
        "NXT", "TH 1",  glass,  "NXT", "TH 1", glass,  "NXT", "RD -50", "TH 40", "END 7"},
       0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"LEN NEW \"scan\"", "EBR 5"};
    lines.insert(lines.end(), c.lens.begin(), c.lens.end());
    type(lines);
    const std::string text = exported();
    EXPECT_EQ(count(text, "MANIFOLD_SOLID_BREP("), c.solids) << c.name;
  }
  type({"LEN NEW \"named\"", "EBR 5", "NXT", "RD 50", "TH 5", glass, "NXT", "RD -50", "TH 40", "END 3"});
  EXPECT_NE(exported().find("=MANIFOLD_SOLID_BREP('KERU Lens 1 N15       ',#"), std::string::npos);
}

TEST_F(step_test, a_degenerate_element_is_reported_and_left_out_and_a_missing_folder_refused) {
  // An edge aperture of no width on the first surface.
  singlet();
  give_aperture(1, 0, 5, 2, 4);
  const std::string text = exported();
  EXPECT_EQ(count(text, "MANIFOLD_SOLID_BREP("), 0);
  EXPECT_NE(printed().find("<box -2203>"), std::string::npos);
  EXPECT_EQ(run("export_step 0, \"missing/lens.stp\""), status_prepared);
  EXPECT_TRUE(reported("formatted", -2225));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

}  // namespace
