// The IGES export as typed: the fixed-column frame, the numbering that ties directory
// entries to parameter lines, exact profiles, the hidden-line facets, and that nothing is
// written when the drawing does not fit the store.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comma_locale.h"
#include "drawing/drawing_state.h"
#include "drawing/export_clock.h"
#include "drawing/iges_writer.h"
#include "drawing_fixture.h"
#include "raytrace/lens_setup.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

namespace fs = std::filesystem;

namespace {

export_time fixed_clock() {
  export_time t;
  t.year = 2026, t.month = 12, t.day = 13, t.hour = 8, t.minute = 45, t.second = 7;
  t.utc_offset_seconds = 3600;
  return t;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> section(const std::vector<std::string>& lines, char letter) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.size() == 80 && l[72] == letter) out.push_back(l);
  return out;
}

class iges_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    set_export_clock(&fixed_clock);
    folder_ = fs::path(private_) / "out";
    fs::create_directories(folder_);
    set_pref_string(pref_current_directory, folder_.c_str());
  }
  void TearDown() override {
    set_export_clock(nullptr);
    iges_store = iges_entity_store{};
    drawing_test::TearDown();
  }
  // Each export is read from a file of its own making: a typed export asks before it replaces one.
  std::string exported(const std::string& arguments, const std::string& name) {
    fs::remove(folder_ / name);
    EXPECT_EQ(run("export_iges " + arguments + ", 0, \"" + name + "\""), 0);
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The writer around strokes given directly, as the output routing hands them over.
  static std::string written(const std::vector<std::vector<point3>>& polylines) {
    std::string text;
    cad_file = &text;
    cad_output_mode = cad_iges;
    cad_polyline_open = false;
    drawing.view_kind = 1;
    iges_writer(0);
    for (const auto& p : polylines) {
      cad_polyline_start(p[0]);
      for (std::size_t k = 1; k < p.size(); ++k) cad_polyline_vertex(p[k]);
      cad_polyline_end();
    }
    iges_writer(13);
    cad_file = nullptr;
    cad_output_mode = cad_screen;
    return text;
  }
  fs::path folder_;
};

TEST_F(iges_test, a_polyline_becomes_lines_joined_by_a_composite_curve_in_fixed_columns) {
  singlet();
  // A start-only polyline has no line to write and is dropped without shifting the numbering.
  const auto lines = lines_of(written({{{0, 0, 0}}, {{0, 0, 0}, {1, 2, 3}, {-4, 5.5, 0}}}));
  for (const auto& l : lines) EXPECT_EQ(l.size(), 80u) << l;
  const auto d = section(lines, 'D'), p = section(lines, 'P');
  ASSERT_EQ(d.size(), 6u);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(d[0], "     110       1       0       1       0                        00010000D0000001");
  EXPECT_EQ(d[1], "     110                       2                                        D0000002");
  EXPECT_EQ(d[2].substr(0, 16), "     110       3");
  EXPECT_EQ(d[4], "     102       5       0       1       0                        00000001D0000005");
  EXPECT_EQ(d[5].substr(0, 40), "     102                       1        ");
  EXPECT_EQ(p[0].substr(0, 46), "110,0.000000E+00,0.000000E+00,0.000000E+00,   ");
  EXPECT_EQ(p[1].substr(0, 40), "1.000000E+00,2.000000E+00,3.000000E+00; ");
  EXPECT_EQ(p[3].substr(0, 41), "-4.000000E+00,5.500000E+00,0.000000E+00; ");
  EXPECT_EQ(p[4], "102,2,1,3;                                                             5P0000005");
  EXPECT_EQ(lines.back(), "S0000005G0000005D0000006P0000005                                        T0000001");
  // The largest coordinate.
  EXPECT_NE(section(lines, 'G')[3].find("1.0D-08, 5.5,"), std::string::npos);
}

TEST_F(iges_test, a_long_polyline_continues_its_composite_curve_on_further_lines) {
  singlet();
  std::vector<point3> many;
  for (int k = 0; k < 40; ++k) many.push_back({static_cast<double>(k), 0, 0});
  const auto lines = lines_of(written({many}));
  const auto p = section(lines, 'P');
  // 39 lines of two parameter lines each, then the composite curve.
  std::vector<std::string> composite(p.begin() + 78, p.end());
  ASSERT_GT(composite.size(), 1u);
  std::string joined;
  for (std::size_t k = 0; k < composite.size(); ++k) {
    const std::string data = composite[k].substr(0, 64);
    const std::string trimmed = data.substr(0, data.find_last_not_of(' ') + 1);
    EXPECT_EQ(trimmed.back(), k + 1 == composite.size() ? ';' : ',') << trimmed;
    joined += trimmed;
  }
  std::string expected = "102,39,";
  for (int j = 0; j < 39; ++j) expected += std::to_string(2 * j + 1) + (j == 38 ? ";" : ",");
  EXPECT_EQ(joined, expected);
  // The directory entry counts the lines the text took.
  const auto d = section(lines, 'D');
  EXPECT_EQ(std::stoi(d.back().substr(24, 8)), static_cast<int>(composite.size()));
}

TEST_F(iges_test, the_start_and_global_sections_carry_title_units_name_and_time) {
  struct unit_case {
    double unit;
    std::string text;
  };
  const unit_case units[] = {{1, "2,2HMM,32767,3.2767D1,"},
                             {10, "10,2HCM,32767,3.2767D1,"},
                             {25.4, "1,4HINCH,32767,3.2767D1,"},
                             {1000, "6,1HM,32767,3.2767D1,"},
                             {2.0, "3,4HLENS,32767,3.2767D1,"}};
  for (const auto& u : units) {
    type({"LEN NEW \"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\""});
    lens_unit_mm = u.unit;
    const std::string name = "abcdefghij0123456789ABCDEFGHIJ";  // 30 characters
    const auto lines = lines_of(written({}));
    const auto s = section(lines, 'S'), g = section(lines, 'G');
    ASSERT_EQ(s.size(), 5u);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(s[2].substr(0, 33), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 ");
    EXPECT_EQ(s[4].substr(0, 46), "mm per LENS UNIT (1=mm, 25.4=inches, etc.):   ");
    EXPECT_EQ(g[0].substr(0, 49), ",,40HABCDEFGHIJKLMNOPQRSTUVWXYZ012345        ,20H");
    EXPECT_EQ(g[2].substr(0, 48), "40HABCDEFGHIJKLMNOPQRSTUVWXYZ012345        ,1.0,");
    EXPECT_EQ(g[2].substr(48, u.text.size()), u.text) << u.unit;
    EXPECT_EQ(g[3].substr(0, 32), "13H261213.084507,1.0D-08, 1E-40,");
    EXPECT_EQ(g[4].substr(0, 41), ",32HQevdon Research Corporation KERU,6,0;");
    EXPECT_EQ(lines.back().substr(0, 32), "S0000005G0000005D0000000P0000000");
    (void)name;
  }
  lens_unit_mm = 1;
  singlet();
  const std::string name = "abcdefghij0123456789ABCDEFGHIJ";
  const auto g = section(lines_of(exported("1, 0, 0, 0", name)), 'G');
  EXPECT_EQ(g[0].substr(49, 21), "0123456789ABCDEFGHIJ,");
}

TEST_F(iges_test, the_export_is_the_same_in_every_locale_and_refuses_a_missing_folder) {
  singlet();
  const std::string plain = exported("1, 0, 0, 0", "a.igs");
  if (use_comma_locale()) {
    const std::string comma = exported("1, 0, 0, 0", "a.igs");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(comma, plain);
  }
  EXPECT_NE(printed().find("IGES file saved as\n" + (folder_ / "a.igs").string()), std::string::npos);
  EXPECT_EQ(run("export_iges 1, 0, 0, 0, 0, \"missing/lens.igs\""), status_prepared);
  EXPECT_TRUE(reported("formatted", -2225));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(iges_test, spheres_and_conics_are_written_as_exact_arcs_with_their_form) {
  struct conic_case {
    const char* cc;
    int entity, form;
  };
  const conic_case cases[] = {{"CC 0", 100, 0}, {"CC -1", 104, 3}, {"CC -1.5", 104, 2}, {"CC -0.5", 104, 1}};
  for (const auto& c : cases) {
    type({"LEN NEW \"conic\"", "EBR 5", "NXT", "RD 50", c.cc, "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
          "END 3"});
    const auto lines = lines_of(exported("1, 0, 0, 0", "c.igs"));
    const auto d = section(lines, 'D');
    int found = 0;
    for (std::size_t k = 0; k + 1 < d.size(); k += 2) {
      if (std::stoi(d[k].substr(0, 8)) != c.entity) continue;
      ++found;
      // Curves hang from a matrix entry.
      EXPECT_GT(std::stoi(d[k].substr(48, 8)), 0);
      if (c.form) {
        EXPECT_EQ(std::stoi(d[k + 1].substr(32, 8)), c.form) << c.cc;
      }
    }
    // Two halves of the elevation profile of surface 1 (and of surface 2 when it is a sphere).
    EXPECT_EQ(found, c.entity == 100 ? 4 : 2) << c.cc;
  }
}

TEST_F(iges_test, a_sphere_arc_runs_through_the_vertex_and_the_edge_point_of_its_profile) {
  singlet();
  // A given aperture of 5, which the drawing keeps as it stands.
  surface(1).aperture_kind = 1;
  ASSERT_EQ(lens_setup(), 0);
  ASSERT_EQ(surface(1).AP, 5);
  const auto p = section(lines_of(exported("1, 0, 0, 0", "s.igs")), 'P');
  // Surface 1: matrix, then the arc to the +y edge: centre (R, 0), ends at (sag(5), 5) and (0, 0).
  ASSERT_GE(p.size(), 7u);
  EXPECT_EQ(p[3].substr(0, 30), "100,0.000000E+00,             ");
  EXPECT_EQ(p[4].substr(0, 26), "5.000000E+01,0.000000E+00,");
  // The edge point keeps every digit: sag = 50 - sqrt(50^2 - 5^2), in the form that does not
  // cancel, 5^2 / (50 + sqrt(50^2 - 5^2)); y = 5.
  const std::string edge = p[5].substr(0, p[5].find(','));
  EXPECT_NEAR(std::strtod(edge.c_str(), nullptr), 25 / (50 + std::sqrt(2475.0)), 1e-16);
  EXPECT_EQ(p[5].substr(edge.size(), 15), ",5.000000E+00, ");
  EXPECT_EQ(p[6].substr(0, 26), "0.000000E+00,0.000000E+00;");
}

TEST_F(iges_test, reals_keep_every_digit_in_the_e_form_and_long_rows_continue_on_the_next_line) {
  struct real_case {
    double value;
    const char* text;
  };
  // Short values keep the six decimals of the C format %E; others carry what reading them
  // back needs (0.1 is not exact in binary: its shortest form is still 1.0E-01).
  const real_case reals[] = {{0, "0.000000E+00,"},
                             {-0.0, "0.000000E+00,"},
                             {1e40, "1.000000E+40,"},
                             {-2, "-2.000000E+00,"},
                             {0.1, "1.000000E-01,"},
                             {1.0 / 3, "3.333333333333333E-01,"},
                             {-123.456789012345, "-1.23456789012345E+02,"},
                             {2.5e-300, "2.500000E-300,"}};
  for (const auto& r : reals) EXPECT_EQ(iges_real(r.value), r.text) << r.value;
  // A line entity between points with every digit in use needs more than 64 columns per
  // point: its rows continue on further lines, which the directory entry counts.
  const double third = 1.0 / 3;
  const auto lines = lines_of(written({{{third, -third, 100 * third}, {2 * third, -third, -7 * third}}}));
  const auto d = section(lines, 'D'), p = section(lines, 'P');
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(std::stoi(d[1].substr(24, 8)), 4);
  EXPECT_EQ(d[2].substr(0, 16), "     102       5");
  ASSERT_EQ(p.size(), 5u);
  std::vector<double> values;
  for (int k = 0; k < 4; ++k) {
    const std::string data = p[static_cast<std::size_t>(k)].substr(0, 64);
    EXPECT_EQ(p[static_cast<std::size_t>(k)].substr(64, 8), "       1");
    std::istringstream in(data.substr(data.compare(0, 4, "110,") == 0 ? 4 : 0));
    for (std::string item; std::getline(in, item, ',');)
      if (item.find_first_not_of(" ;") != std::string::npos) values.push_back(std::strtod(item.c_str(), nullptr));
  }
  const std::vector<double> expected = {third, -third, 100 * third, 2 * third, -third, -7 * third};
  EXPECT_EQ(values, expected);
  EXPECT_EQ(p[3].substr(0, 64).find_last_not_of(' '), p[3].find(';'));
}

TEST_F(iges_test, table_profiles_stop_at_the_first_point_beyond_the_drawn_height) {
  singlet();
  struct spline_case {
    int points;
    double height;
    int lines;
  };
  // N 4: 1 + 2 + 12 + 3 lines; N 3: 1 + 1 + 9 + 3; a height at or below h[0] keeps the table.
  const spline_case cases[] = {{5, 10, 18}, {9, 2.5, 14}, {9, 0, 3 * 8 + 5 + 2}};
  for (const auto& c : cases) {
    std::vector<double> h, zero(static_cast<std::size_t>(c.points), 0.0);
    for (int k = 0; k < c.points; ++k) h.push_back(k);
    table_data_record t{h.data(), zero.data(), zero.data(), zero.data(), c.points, 0, 14};
    table_data_record* saved = surface_array[1].table_data;
    surface_array[1].table_data = &t;
    const auto spline = iges_table_spline(1, -6, c.height, -1).lines;
    surface_array[1].table_data = saved;
    EXPECT_EQ(static_cast<int>(spline.size()), c.lines);
    EXPECT_EQ(spline[0], "112,3,2,3," + std::to_string(c.lines == 18 ? 4 : c.lines == 14 ? 3 : 8) + ",");
    // The mirrored spline's parameter rises, as a reader needs it to: its breakpoints run
    // from -h[N] at the rim up to h[0] = 0 on the axis (not -0).
    const int n = std::stoi(spline[0].substr(10));
    std::vector<std::string> breakpoints;
    for (int k = 1; k <= n / 4 + 1; ++k) {
      std::istringstream row(spline[static_cast<std::size_t>(k)]);
      for (std::string item; std::getline(row, item, ',');)
        if (item.find_first_not_of(' ') != std::string::npos) breakpoints.push_back(item);
    }
    ASSERT_EQ(static_cast<int>(breakpoints.size()), n + 1);
    for (int k = 0; k <= n; ++k)
      EXPECT_EQ(std::strtod(breakpoints[static_cast<std::size_t>(k)].c_str(), nullptr), k - n);
    EXPECT_EQ(breakpoints.back(), "0.000000E+00");
    EXPECT_EQ(spline.back().back(), ';');
  }
}

TEST_F(iges_test, the_hidden_line_solid_writes_each_facet_as_a_closed_planar_curve) {
  singlet();
  const auto lines = lines_of(exported("4, 0, 0, 0", "solid.igs"));
  const auto d = section(lines, 'D'), p = section(lines, 'P');
  // The singlet's mesh (as its DXF export shows) has 104 faces: a matrix and a closed planar
  // curve on it, four directory lines, each.
  ASSERT_EQ(d.size(), 416u);
  EXPECT_EQ(d[2].substr(0, 8), "     106");
  EXPECT_EQ(std::stoi(d[2].substr(48, 8)), 1);
  EXPECT_EQ(std::stoi(d[3].substr(32, 8)), 63);
  // Every entry points at the parameter lines that name it back, one after the other.
  std::size_t next = 1;
  for (std::size_t k = 0; k < d.size(); k += 2) {
    const std::size_t pointer = std::stoul(d[k].substr(8, 8)), count = std::stoul(d[k + 1].substr(24, 8));
    EXPECT_EQ(pointer, next) << k;
    for (std::size_t j = pointer - 1; j < pointer - 1 + count && j < p.size(); ++j)
      EXPECT_EQ(std::stoul(p[j].substr(64, 8)), k + 1);
    EXPECT_EQ(p[pointer + count - 2].substr(0, 64).find_last_not_of(' '), p[pointer + count - 2].find(';'));
    next = pointer + count;
  }
  EXPECT_EQ(next - 1, p.size());
  char terminate[40];
  std::snprintf(terminate, sizeof terminate, "S0000005G0000005D0000416P%07zu", p.size());
  EXPECT_EQ(lines.back().substr(0, 32), terminate);
}

TEST_F(iges_test, a_drawing_beyond_the_store_leaves_no_file) {
  singlet();
  iges_store.capacity = 10;
  EXPECT_EQ(run("export_iges 1, 0, 0, 0, 0, \"full.igs\""), 0);
  EXPECT_FALSE(fs::exists(folder_ / "full.igs"));
  EXPECT_NE(printed().find("<box -2204>"), std::string::npos);
}

}  // namespace
