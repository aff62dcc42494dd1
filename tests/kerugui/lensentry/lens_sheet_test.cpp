// The lens spreadsheet: its rows as printed into the spreadsheet area, with the field of
// every cell, and the values entered into cells, with the undo copy of a discarding close.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "lensentry/lens_sheet.h"
#include "textout/sheets/sheet_levels.h"

namespace {

class lens_sheet : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    start_sheet_output();
    reset_lens_sheet();
  }
  void TearDown() override {
    reset_lens_sheet();
    reset_text_output();
    lens_entry_test::TearDown();
  }
  // The sheet as the area shows it after a fresh render.
  static std::vector<std::string> rendered() {
    clear_text_area(3, 0);
    render_lens_sheet();
    flush_output_line();
    return area_lines(3);
  }
  static int event(int kind, int code, int row, double value, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = code;
    e.row = row;
    e.column = row;
    e.value_type = 2;
    e.value.d = value;
    e.sub_code = sub_code;
    return lens_sheet_callback(e);
  }
  static int text_event(int code, int row, const char* text) {
    cell_event_record e{};
    e.kind = cell_kind_value;
    e.field_code = code;
    e.row = row;
    e.value_type = 3;
    std::snprintf(entered_text.data(), entered_text.size(), "%s", text);
    return lens_sheet_callback(e);
  }
  static void singlet() {
    type({"LEN NEW \"singlet\"", "EBR 10", "NXT", "AST", "RD 50", "TH 5", "GLA N-BK7", "NXT", "RD -50", "TH 40", "NXT",
          "END"});
  }
};

// The area line of surface s: the rows follow the column headings, which end with "@@".
int row_line(int s) {
  const auto lines = area_lines(3);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.size() >= 2 && l.compare(l.size() - 2, 2, "@@") == 0) return static_cast<int>(k) + 1 + s;
  }
  return -1;
}

std::string row_of(const std::vector<std::string>& lines, int s) {
  return lines.at(static_cast<std::size_t>(row_line(s)));
}

bool row_has_field(int s, int code, int id) {
  for (const area_field& f : area_fields(3, row_line(s))) {
    if (f.code == code && f.id == id) return true;
  }
  return false;
}

TEST_F(lens_sheet, TitleKeepsItsLeadingBlankBelowThirtyTwoCharacters) {
  singlet();
  struct {
    std::string title;
    std::string shown;  // what follows the title label, up to the bar
  } cases[] = {
      {std::string(31, 't'), " " + std::string(31, 't')},
      {std::string(32, 'u'), std::string(32, 'u')},
      {"short", " short" + std::string(26, ' ')},
  };
  for (const auto& c : cases) {
    std::snprintf(lens_title, sizeof lens_title, "%s", c.title.c_str());
    std::string line;
    for (const std::string& l : rendered()) {
      if (l.find(c.title + " ") != std::string::npos || l.find(c.title + "|") != std::string::npos) line = l;
    }
    const std::size_t bar = line.find("|@");
    ASSERT_NE(bar, std::string::npos) << line;
    ASSERT_GE(bar, 32u);
    // The title field ends at the bar: 32 columns of title text before it.
    EXPECT_EQ(line.substr(bar - 32, 32), c.shown) << line;
  }
}

TEST_F(lens_sheet, RowsShowLabelsMarkersAndCellFields) {
  singlet();
  set_pref_bool(pref_surface_labels, 1);
  sheet_radius_mode = 1;
  const auto lines = rendered();
  EXPECT_EQ(row_of(lines, 0).substr(0, 6), " OBJ |");
  EXPECT_EQ(row_of(lines, 1).substr(0, 6), " AST |");
  EXPECT_EQ(row_of(lines, 3).substr(0, 6), " IMS |");
  // The stop's solved aperture: "AS" centred in four columns.
  EXPECT_NE(row_of(lines, 1).find(" AS |"), std::string::npos) << row_of(lines, 1);
  // Surface 2's radius cell carries code 0x1001 and id 2; its thickness cell code 3.
  EXPECT_TRUE(row_has_field(2, 0x1001, 2));
  EXPECT_TRUE(row_has_field(2, 0x0003, 2));
  EXPECT_TRUE(row_has_field(2, 0x1807, 2));
  // The object has no number cell; the surfaces after it do.
  EXPECT_FALSE(row_has_field(0, 0x6800, 0));
  EXPECT_TRUE(row_has_field(1, 0x6800, 1));
  set_pref_bool(pref_surface_labels, 0);
  EXPECT_EQ(row_of(rendered(), 0).substr(0, 6), "   0 |");
}

TEST_F(lens_sheet, FocalLengthIsTheParaxialOne) {
  singlet();
  // Thick lens: 1/f = (n-1)(c1 - c2) + (n-1)^2 t c1 c2 / n with n = 1.5168 at the d line.
  const double n = surface(1).index_after[0], c1 = 0.02, c2 = -0.02;
  const double f = 1 / ((n - 1) * (c1 - c2) + (n - 1) * (n - 1) * 5 * c1 * c2 / n);
  EXPECT_NEAR(sheet_focal_length(), f, 1e-6 * f);
}

TEST_F(lens_sheet, ValuesEnteredRunTheLensEntryRoutines) {
  singlet();
  // Radius 0 makes the surface flat.
  EXPECT_EQ(event(cell_kind_value, 1, 2, 0.0), 0);
  EXPECT_EQ(surface(2).CV, 0.0);
  // A flat surface keeps its radius cell, showing 0; a frozen one shows the value without a cell.
  sheet_radius_mode = 1;
  rendered();
  EXPECT_TRUE(row_has_field(2, 0x1001, 2));
  EXPECT_DOUBLE_EQ(lens_cell_value(1, 2), 0.0);
  surface(2).curvature_kind = 6;
  rendered();
  EXPECT_FALSE(row_has_field(2, 0x1001, 2));
  surface(2).curvature_kind = 0;
  // Aperture 0 is solved; a checked aperture becomes a fixed 0 instead.
  EXPECT_EQ(event(cell_kind_value, 5, 2, 4.0), 0);
  EXPECT_EQ(surface(2).aperture_kind, 1);
  EXPECT_EQ(event(cell_kind_value, 5, 2, 0.0), 0);
  EXPECT_EQ(surface(2).aperture_kind, 0);
  surface(2).ap_check = 1;
  EXPECT_EQ(event(cell_kind_value, 5, 2, 0.0), 0);
  EXPECT_EQ(surface(2).aperture_kind, 1);
  EXPECT_EQ(surface(2).ap_check, 1);
  // Media by name: RFL reflects, but not on the object; an unknown name is refused.
  EXPECT_EQ(text_event(7, 2, "rfl"), 0);
  EXPECT_EQ(surface(2).medium_kind, 4);
  EXPECT_EQ(text_event(7, 0, "rfl"), -9998);
  EXPECT_EQ(text_event(7, 2, "NOSUCHGLASS"), -9998);
  EXPECT_EQ(surface(2).medium_kind, 4);
  EXPECT_EQ(text_event(7, 2, "air"), 0);
  EXPECT_EQ(surface(2).medium_kind, 1);
  // Thickness and the entrance beam radius.
  EXPECT_EQ(event(cell_kind_value, 3, 1, 6.0), 0);
  EXPECT_EQ(surface(1).TH, 6.0);
  EXPECT_EQ(event(cell_kind_value, 480, 0, -7.0), 0);
  EXPECT_EQ(ebr_setting, 7.0);
}

TEST_F(lens_sheet, DiscardingCloseBringsTheLensBack) {
  singlet();
  ASSERT_EQ(event(cell_kind_shown, 0, 0, 0.0), 0);
  EXPECT_EQ(lens_sheet_active, 1);
  ASSERT_EQ(event(cell_kind_value, 3, 1, 9.0), 0);
  ASSERT_EQ(event(cell_kind_value, 1, 2, -80.0), 0);
  ASSERT_EQ(surface(1).TH, 9.0);
  ASSERT_EQ(event(cell_kind_close, 0, 0, 0.0, -1), 0);
  EXPECT_EQ(lens_sheet_active, 0);
  EXPECT_EQ(surface(1).TH, 5.0);
  EXPECT_NEAR(surface(2).CV, -0.02, 1e-15);
  // A close that keeps the edits keeps them.
  ASSERT_EQ(event(cell_kind_shown, 0, 0, 0.0), 0);
  ASSERT_EQ(event(cell_kind_value, 3, 1, 9.0), 0);
  ASSERT_EQ(event(cell_kind_close, 0, 0, 0.0, 0), 0);
  EXPECT_EQ(surface(1).TH, 9.0);
}

}  // namespace

namespace {

// Test glasses of 10, 20 and 50 mm (kept in 0.1 micrometre).
double radii[] = {100000, 200000, 500000};

TEST_F(lens_sheet, TestGlassStepsWalkTheRadiiAndEndFlat) {
  test_glass_radii = radii;
  test_glass_count = 3;
  struct {
    int kind;
    double radius, stepped;
  } cases[] = {
      {sheet_step_up, 0, 50},                                  // from flat the flattest glass
      {sheet_step_down, 0, 0},                                 // flat stays flat
      {sheet_step_up, 20, 10},                                 // positive radii: up walks towards the steepest
      {sheet_step_up, 10, 10},                                 // and stops there
      {sheet_step_down, 20, 50},    {sheet_step_down, 50, 0},  // beyond the flattest: flat
      {sheet_step_nearest, 21, 20}, {sheet_step_nearest, 44, 50},
      {sheet_step_up, -20, -50},  // negative radii: up walks towards flat
      {sheet_step_up, -50, 0},      {sheet_step_down, -20, -10},
      {sheet_step_down, -10, -10},  {sheet_step_up, 100, 50},  // beyond 2 R[n-1] - R[n-2] = 80 counts as flat
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(test_glass_step(c.kind, c.radius, false), c.stepped) << c.kind << " " << c.radius;
  }
  // A cell showing curvatures steps the radius behind it: 1/20 up to 1/10.
  EXPECT_DOUBLE_EQ(test_glass_step(sheet_step_up, 0.05, true), 0.1);
  // One radius is no list to step through: the value stays.
  test_glass_count = 1;
  EXPECT_DOUBLE_EQ(test_glass_step(sheet_step_up, 20, false), 20.0);
  test_glass_radii = nullptr;
  test_glass_count = 0;
}

}  // namespace

namespace {

// The edit-text event: the text of the command that would set the cell (empty for none).
// Whole numbers keep one decimal, so that the command reads them as reals.
std::string entered(int code, int row, int column, int row_count = 0) {
  cell_event_record e{};
  e.kind = cell_kind_entered;
  e.field_code = code;
  e.row = row;
  e.column = column;
  e.row_count = row_count;
  char text[sheet_cell_text_size] = "stale";
  e.value.p = text;
  EXPECT_EQ(lens_sheet_callback(e), 0);
  return text;
}

TEST_F(lens_sheet, EditingACellOffersTheCommandThatSetsIt) {
  singlet();
  wavelength_table[0].wavelength = 0.6328;
  struct {
    const char* what;
    void (*set)(surface_record&);
    int code;
    const char* text;
  } cases[] = {
      {"radius", [](surface_record&) {}, 1, "-50.0"},
      {"plain curvature", [](surface_record&) {}, 2, ""},
      {"pickup, offset 0, factor 1",
       [](surface_record& r) {
         r.curvature_kind = 1, r.curvature_source = 1, r.curvature_value = 0, r.curvature_factor = 1;
       },
       2, "pk cv 1"},
      {"pickup with an offset",
       [](surface_record& r) {
         r.curvature_kind = 2, r.curvature_source = 1, r.curvature_value = 0.25, r.curvature_factor = 1;
       },
       17, "pk cvm 1  0.25"},
      {"pickup with a factor",
       [](surface_record& r) {
         r.curvature_kind = 1, r.curvature_source = 1, r.curvature_value = 0, r.curvature_factor = -1;
       },
       19, "pk cv 1  0.0  -1.0"},
      {"angle solve", [](surface_record& r) { r.curvature_kind = 3, r.curvature_value = -0.125; }, 2, "pu  -0.125"},
      {"aplanatic", [](surface_record& r) { r.curvature_kind = 11; }, 2, "alc"},
      {"thickness from two surfaces",
       [](surface_record& r) {
         r.thickness_kind = 3, r.thickness_source = 0, r.thickness_source2 = 1, r.thickness_value = 0,
         r.thickness_factor = 2;
       },
       4, "pk ln 0 1  0.0  2.0"},
      {"height solve", [](surface_record& r) { r.thickness_kind = 5, r.thickness_value = 0; }, 15, "py  0.0"},
      // The edge thickness, then the height it holds at, as the ET command takes them.
      {"edge thickness", [](surface_record& r) { r.thickness_kind = 9, r.thickness_value = 2, r.edge_thickness = 1.5; },
       18, "et  1.5 2.0"},
      {"fixed thickness", [](surface_record& r) { r.thickness_kind = 8; }, 4, ""},
      {"aperture pickup", [](surface_record& r) { r.aperture_kind = 2, r.aperture_source = 1; }, 6, "pk  ap  1"},
      {"given aperture", [](surface_record& r) { r.aperture_kind = 1; }, 6, ""},
      {"glass pickup", [](surface_record& r) { r.medium_kind = medium_glass_pickup, r.glass_source = 1; }, 16,
       "pk gla 1"},
      {"catalog glass button", [](surface_record& r) { r.medium_kind = medium_catalog_glass; }, 8, ""},
      {"glass name", [](surface_record& r) { std::snprintf(r.glass_name, sizeof r.glass_name, "%-10s", "N-BK7"); }, 7,
       "N-BK7"},
      {"title", [](surface_record&) {}, 491, "singlet"},
      {"wavelength", [](surface_record&) {}, 494, "0.6328"},
      {"no text", [](surface_record&) {}, 12, ""},
  };
  for (const auto& c : cases) {
    const surface_record saved = surface(2);
    c.set(surface(2));
    const int row = c.code == 491 || c.code == 494 ? 0 : 2;
    EXPECT_EQ(entered(c.code, row, row), c.text) << c.what;
    surface(2) = saved;
  }
}

TEST_F(lens_sheet, EditTextEventsStoreThePickedRows) {
  singlet();
  struct {
    int code, row, column, row_count;
    int first, last;
  } cases[] = {
      {3, 1, 1, 0, 1, 1},      // one cell: its surface
      {0, 1, 2, 1, 1, 2},      // a pick from the row numbers
      {0, 2, 1, -1, 1, 2},     // grown upwards: the other end is the first
      {0, 2, -1, 1, 2, 3},     // open to the end: through the image surface
      {494, 1, 1, 0, -1, -1},  // wavelength rows are not surfaces
      {480, 0, 0, 0, -1, -1},  // nor the system line
      {1, 0, 0, 0, 0, 0},      // the object's radius is surface 0's
  };
  for (const auto& c : cases) {
    entered(c.code, c.row, c.column, c.row_count);
    EXPECT_EQ(sheet_selection_first, c.first) << c.code << " " << c.row << " " << c.column;
    EXPECT_EQ(sheet_selection_last, c.last) << c.code << " " << c.row << " " << c.column;
  }
}

TEST_F(lens_sheet, SpecialDataSummaryNamesWhatTheSurfaceCarries) {
  surface_record r{};
  EXPECT_EQ(special_data_summary(r), "");
  r.CC = -1;
  r.FRN = 1;
  r.SKP = 3;
  EXPECT_EQ(special_data_summary(r), "Conic; Fresnel; Skip surface");
  // A note and every switch still fit: the names stop short of 255 characters.
  r.toric_axis = r.ASI = r.TIR = r.ROD = r.DRW = 1;
  r.LDP = 2;
  r.DOR = 1;
  r.GSP = 0.001;
  const std::string all = special_data_summary(r);
  EXPECT_EQ(all,
            "Conic; Toric; Grating; Fresnel; ASI; TIR only; Extrude to form rod; Drawing control; Lens drawing pen; "
            "Skip surface");
  EXPECT_LE(all.size(), 255u);
}

}  // namespace

namespace {

class lens_sheet_rows : public lens_sheet {
 protected:
  // A row command over rows first..last as the text grid reports it.
  static int row_event(int kind, int first, int last, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = 0;
    e.row = first;
    e.column = last;
    e.row_count = last - first;
    e.sub_code = sub_code;
    return lens_sheet_callback(e);
  }
  static int button(int code, int row = 0) { return event(cell_kind_activated, code, row, 0.0); }
  // Four surfaces told apart by their thicknesses 1..4.
  static void four_surfaces() {
    type({"LEN NEW \"rows\"", "EBR 5", "NXT", "RD 40", "TH 1", "GLA N-BK7", "NXT", "RD -40", "TH 2", "NXT", "RD 60",
          "TH 3", "GLA N-BK7", "NXT", "RD -60", "TH 4", "NXT", "END"});
  }
  static std::vector<double> thicknesses() {
    std::vector<double> t;
    for (int s = 1; s < image_surface; ++s) t.push_back(surface(s).TH);
    return t;
  }
};

TEST_F(lens_sheet_rows, InsertDeleteReverseAndFlipChangeThePickedRows) {
  four_surfaces();
  ASSERT_EQ(image_surface, 5);
  // Insert before surface 2 (sub-code 0): a blank surface 2, the old 2 becomes 3.
  EXPECT_EQ(row_event(1, 2, 2), 0);
  EXPECT_EQ(thicknesses(), (std::vector<double>{1, 0, 2, 3, 4}));
  // Delete it again; deleting the image row or the object is refused with -503.
  EXPECT_EQ(row_event(2, 2, 2), 0);
  EXPECT_EQ(thicknesses(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(row_event(2, 4, 5), -9998);
  EXPECT_EQ(row_event(2, 0, 0), -9998);
  EXPECT_EQ(image_surface, 5);
  // After the image row (sub-code 1 on the image) the lens grows at its end.
  EXPECT_EQ(row_event(1, 5, 5, 1), 0);
  EXPECT_EQ(image_surface, 6);
  EXPECT_EQ(row_event(2, 5, 5), 0);
  // Reversing 1-2 turns the singlet around: R -40/40 ... and flipping negates thicknesses.
  EXPECT_EQ(row_event(12, 1, 2), 0);
  EXPECT_NEAR(1 / surface(1).CV, 40, 1e-9);
  EXPECT_NEAR(1 / surface(2).CV, -40, 1e-9);
  EXPECT_EQ(row_event(12, 0, 2), -9998);
  EXPECT_EQ(row_event(16, 3, 4), 0);
  EXPECT_EQ(surface(3).TH, -3);
  EXPECT_NEAR(1 / surface(4).CV, 60, 1e-9);
}

TEST_F(lens_sheet_rows, GroupRowsFormAndDissolve) {
  four_surfaces();
  EXPECT_EQ(row_event(20, 1, 2), 0);
  EXPECT_EQ(surface(1).group_role, 1);
  EXPECT_EQ(surface(2).group_role, 3);
  // The last member alone cannot be cut or deleted; dissolving needs the first member.
  EXPECT_EQ(row_event(2, 2, 2), -977);
  EXPECT_EQ(row_event(13, 2, 2), -977);
  EXPECT_EQ(row_event(21, 2, 2), -9998);
  EXPECT_EQ(row_event(21, 1, 1), 0);
  EXPECT_EQ(surface(1).group_kind, 0);
  EXPECT_EQ(surface(2).group_kind, 0);
}

TEST_F(lens_sheet_rows, ButtonLineTogglesDrawingAndGroups) {
  four_surfaces();
  // CBK's low bit: even values move away from zero, odd ones towards it.
  const struct { int before, after; } cases[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {-2, -3}, {-3, -2}};
  for (const auto& c : cases) {
    cond_cbk = c.before;
    EXPECT_EQ(button(61), 0);
    EXPECT_EQ(cond_cbk, c.after) << c.before;
  }
  cond_cbk = 0;
  // The group button flips the collapsed view.
  const byte_t shown = cond_gprt;
  EXPECT_EQ(button(51), 0);
  EXPECT_EQ(cond_gprt, !shown);
  EXPECT_EQ(button(51), 0);
  EXPECT_EQ(cond_gprt, shown);
}

}  // namespace
