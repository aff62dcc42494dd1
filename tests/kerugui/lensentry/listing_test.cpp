// The lens-data listings: markers and labels of the surface rows, the summary codes, the
// pickup lines and the surface ranges, read from what the row writers print.
#include <sstream>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "lensentry/listing.h"

namespace {

// The printed lines that start with the surface number or label (headings dropped).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class listing : public lens_entry_test {
 protected:
  // A four-surface singlet typed as a user would: object, two glass faces, image.
  static void singlet() {
    type({"LEN NEW \"singlet\"", "NXT", "AST", "RD 50", "TH 5", "GLA N-BK7", "NXT", "RD -50", "TH 40", "NXT", "END"});
  }
};

TEST_F(listing, SurfaceRowMarkersFollowTheKindBytes) {
  singlet();
  struct {
    void (*set)(surface_record&);
    std::string row_has;  // the curvature, thickness and medium markers as printed after their values
  } cases[] = {
      {[](surface_record& r) { r.curvature_variable = 1; }, " V "},
      {[](surface_record& r) { r.curvature_kind = 1; }, " P "},
      {[](surface_record& r) { r.curvature_kind = 6; }, " F "},
      {[](surface_record& r) { r.curvature_kind = 7; }, " T "},
      {[](surface_record& r) { r.curvature_kind = 3; }, " S "},
      {[](surface_record& r) { r.thickness_kind = 8; }, " F "},
      {[](surface_record& r) { r.thickness_kind = 2; }, " P "},
  };
  for (const auto& c : cases) {
    const surface_record saved = surface(2);
    c.set(surface(2));
    printed();
    list_surface_data(cmd_list_radii, 2, 2);
    const auto rows = lines_of(printed());
    surface(2) = saved;
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.back().find(c.row_has), std::string::npos) << c.row_has << " in " << rows.back();
  }
  // The catalog glass on surface 1 is marked C; the stop carries A and its solved aperture S.
  printed();
  list_surface_data(cmd_list_radii, 1, 1);
  const std::string row = lines_of(printed()).back();
  EXPECT_NE(row.find("N-BK7      C"), std::string::npos) << row;
  EXPECT_NE(row.find(" AS "), std::string::npos) << row;
}

TEST_F(listing, LabelsNameTheSurfacesTheirRolesAndSkips) {
  singlet();
  type({"LEN", "NXT", "NXT", "NXT", "END 5"});
  set_pref_bool(pref_surface_labels, 1);
  struct {
    int skip_from, skip_to;
    std::vector<std::string> labels;  // surfaces 0 to 5
  } cases[] = {
      {0, 0, {" OBJ ", " AST ", "  2  ", "  3  ", "  4  ", " IMS "}},
      // A jump from 2 to 4: the walk from surface 2 reaches 4, beyond both 2 and 3, so both
      // belong to the jump; 4, where the walk lands, is traced again.
      {2, 4, {" OBJ ", " AST ", " SKP ", " SKP ", "  4  ", " IMS "}},
      // A jump from 0 to 2 passes over the stop, whose own label comes first.
      {0, 2, {" OBJ ", " AST ", "  2  ", "  3  ", "  4  ", " IMS "}},
  };
  for (const auto& c : cases) {
    if (c.skip_to) surface(c.skip_from).SKP = c.skip_to;
    printed();
    list_surface_data(cmd_list_radii, 0, 5);
    std::vector<std::string> got;
    for (const std::string& line : lines_of(printed())) {
      if (line.size() > 5 && line.find("<message") == std::string::npos && line != "singlet")
        got.push_back(line.substr(0, 5));
    }
    EXPECT_EQ(got, c.labels);
    surface(c.skip_from).SKP = 0;
  }
  // Labels off: numbers only.
  set_pref_bool(pref_surface_labels, 0);
  printed();
  list_surface_data(cmd_list_radii, 0, 0);
  EXPECT_EQ(lines_of(printed()).back().substr(0, 5), "  0  ");
}

TEST_F(listing, FlatSurfacesListZeroAsRadiusAndCurvature) {
  singlet();
  type({"LEN", "NXT", "NXT", "CV 0", "END"});
  for (int command : {cmd_list_radii, cmd_list_curvatures}) {
    printed();
    list_surface_data(command, 2, 2);
    const std::string row = lines_of(printed()).back();
    EXPECT_EQ(row.substr(0, 8), "  2   0 ") << row;
  }
}

TEST_F(listing, SummaryCodesAskForTheirDetailTables) {
  singlet();
  struct {
    void (*set)(surface_record&);
    const char* code;
    bool special_tables::*table;
  } cases[] = {
      {[](surface_record& r) { r.CC = -1; }, "ADO", &special_tables::conics},
      {[](surface_record& r) { r.TIR = 1; }, "SFT", &special_tables::options},
      {[](surface_record& r) { r.SKP = 3; }, "SFT", &special_tables::options},
      {[](surface_record& r) { r.LDP = 2; }, "SFT", &special_tables::options},
  };
  for (const auto& c : cases) {
    const surface_record saved = surface(2);
    c.set(surface(2));
    printed();
    const special_tables found = scan_special_data(0, 0, image_surface);
    const std::string text = printed();
    surface(2) = saved;
    EXPECT_NE(text.find(std::string("  2     ") + c.code), std::string::npos) << c.code << "\n" << text;
    EXPECT_TRUE(found.*(c.table)) << c.code;
  }
  // Nothing special anywhere: collecting prints the heading and the none message only.
  printed();
  const special_tables none = scan_special_data(1, 0, image_surface);
  EXPECT_FALSE(none.conics || none.options || none.notes);
  EXPECT_EQ(printed(), "<message -1619>\n<message -1620>\n");
}

TEST_F(listing, SimplePickupsShareALineAndOffsetsGetTheirOwn) {
  singlet();
  type({"LEN", "NXT", "NXT", "NXT", "END 5", "LEN", "NXT", "NXT", "NXT", "NXT"});
  // Surface 4 picks up its medium, curvature, thickness and aperture from earlier surfaces.
  type({"PK GLA -3", "PK CV -3", "PK TH -3", "PK AP -3"});
  printed();
  list_surface_data(cmd_list_pickups, 4, 4);
  const auto rows = lines_of(printed());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "  4     GLA    1      CV     1      TH     1      AP     1");
  type({"PK CV -3 0.5 2"});
  printed();
  list_surface_data(cmd_list_pickups, 4, 4);
  // The curvature pickup with its offset and factor ends the open line and takes one of its
  // own; the simple pickups after it start a new line under the first.
  const auto split = lines_of(printed());
  ASSERT_EQ(split.size(), 4u);
  EXPECT_EQ(split[1], "  4     GLA    1");
  EXPECT_EQ(split[2].substr(0, 16), "  4     CV     1");
  EXPECT_EQ(split[3], "      TH     1      AP     1");
  type({"END"});
}

TEST_F(listing, ARangeEndsAtTheLargerOfItsBounds) {
  singlet();
  type({"LEN", "NXT", "NXT", "NXT", "NXT", "NXT", "END 6"});
  const auto surfaces_listed = [] {
    std::vector<int> numbers;
    for (const std::string& row : lines_of(printed())) {
      if (row.size() > 6 && row[3] == ' ' && row[2] >= '0' && row[2] <= '9')
        numbers.push_back(std::stoi(row.substr(0, 3)));
    }
    return numbers;
  };
  struct {
    const char* line;
    std::vector<int> surfaces;
  } cases[] = {
      {"list_apertures 0 5 3", {5}},
      {"list_apertures 0 2 4", {2, 3, 4}},
      {"list_apertures 1 5 3", {0, 1, 2, 3, 4, 5, 6}},
      {"list_apertures", {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    printed();
    ASSERT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(surfaces_listed(), c.surfaces) << c.line;
  }
}

}  // namespace
