// The DXF export as typed: where the file goes, that it appears whole or not at all, and
// that its text is the same in every locale.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comma_locale.h"
#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace fs = std::filesystem;

namespace {

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class export_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    folder_ = fs::path(private_) / "lenses";
    fs::create_directories(folder_ / "sub");
    set_pref_string(pref_current_directory, folder_.c_str());
  }
  fs::path folder_;
};

TEST_F(export_test, names_are_taken_beside_the_lens_or_as_given_and_nothing_is_left_on_failure) {
  singlet();
  EXPECT_EQ(run("export_dxf 1, 0, 0, 0, 0, 0, \"sub/lens.dxf\""), 0);
  EXPECT_TRUE(fs::exists(folder_ / "sub" / "lens.dxf"));
  EXPECT_NE(printed().find("DXF file saved as\n" + (folder_ / "sub/lens.dxf").string()), std::string::npos);
  const fs::path absolute = fs::path(private_) / "elsewhere.dxf";
  EXPECT_EQ(run("export_dxf 1, 0, 0, 0, 0, 0, \"" + absolute.string() + "\""), 0);
  EXPECT_EQ(file_text(absolute), file_text(folder_ / "sub" / "lens.dxf"));
  // A missing folder or an empty name: -2225 naming the file, and no file, no confirmation.
  printed();
  EXPECT_EQ(run("export_dxf 1, 0, 0, 0, 0, 0, \"missing/lens.dxf\""), status_prepared);
  EXPECT_TRUE(reported("formatted", -2225));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_EQ(printed().find("saved as"), std::string::npos);
  // A drawing that fails (a range beyond the lens) writes nothing either.
  EXPECT_NE(run("export_dxf 1, 0, 0, 5, 0, 0, \"failed.dxf\""), 0);
  EXPECT_FALSE(fs::exists(folder_ / "failed.dxf"));
  EXPECT_EQ(cad_output_mode, cad_screen);
  for (const auto& entry : fs::directory_iterator(folder_)) EXPECT_EQ(entry.path().extension(), "") << entry.path();
}

TEST_F(export_test, singlet_export_holds_both_surfaces_one_ray_fan_and_whole_polylines) {
  singlet();
  ASSERT_EQ(run("export_dxf 1, 0, 0, 0, 0, 0, \"s.dxf\""), 0);
  const std::string text = file_text(folder_ / "s.dxf");
  const dxf_reading d = read_dxf(text);
  int fans = 0, rays_on[8] = {}, surface_1 = 0, surface_2 = 0;
  for (const std::string& c : d.comments) fans += c == "DRR ray command: " ? 1 : 0;
  for (const dxf_polyline& p : d.polylines) {
    if (p.surface == "DRR ray command: ") ++rays_on[p.layer];
    if (p.surface == "Surface: 1") surface_1 += p.layer == 0 ? 1 : 100;
    if (p.surface == "Surface: 2") surface_2 += p.layer == 1 ? 1 : 100;
  }
  // A new lens has two bundles of three rays (on axis and at the edge of the field); the
  // surfaces take layers 0 and 1, and each fan the next layer.
  EXPECT_EQ(fans, 2);
  EXPECT_EQ(rays_on[3], 3);
  EXPECT_EQ(rays_on[4], 3);
  EXPECT_EQ(surface_1, 2);
  EXPECT_EQ(surface_2, 4);
  EXPECT_EQ(d.polyline_count, d.seqend_count);
  EXPECT_EQ(text.substr(text.size() - 19), "  0\nENDSEC\n  0\nEOF\n");
  // The rays start on the plane the initial distance in front of surface 1.
  for (const dxf_polyline& p : d.polylines) {
    if (p.surface == "DRR ray command: ") {
      EXPECT_NEAR(p.points.front()[2], -drawing.initial_distance, 1e-9);
    }
  }
  // Under a decimal-comma locale the file is the same byte for byte.
  if (use_comma_locale()) {
    ASSERT_EQ(run("export_dxf 1, 0, 0, 0, 0, 0, \"comma.dxf\""), 0);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(file_text(folder_ / "comma.dxf"), text);
  }
}

TEST_F(export_test, hidden_line_kind_keeps_the_coordinate_mode) {
  singlet();
  set_cad_coordinate_mode(2);
  EXPECT_EQ(run("export_dxf 4, 0, 0, 0, 0, 0, \"h.dxf\""), 0);
  EXPECT_EQ(current_drawing_conditions().dlcv, 2);
  // The faces are written in lens coordinates although the drawing's mode drops z.
  const std::string text = file_text(folder_ / "h.dxf");
  EXPECT_NE(text.find("3DFACE\n  8\n0\n 10\n"), std::string::npos);
  EXPECT_NE(text.find(" 30\n 5\n"), std::string::npos);
}

}  // namespace
