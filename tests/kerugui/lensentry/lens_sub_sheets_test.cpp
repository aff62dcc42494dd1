// The sheets opened over the lens spreadsheet: wavelengths, system data, system notes, and
// the special-aperture sheet of a surface, driven by their cell events.
#include <cmath>
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "lensentry/cell_options.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sub_sheets.h"
#include "textout/sheets/sheet_levels.h"

namespace {

constexpr int row_insert = 1, row_delete = 2, row_copy = 14, row_paste = 15;

class lens_sub_sheet : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    start_sheet_output();
    reset_sheet_levels();
  }
  void TearDown() override {
    reset_sheet_levels();
    reset_text_output();
    lens_entry_test::TearDown();
  }
  // The callback of the level the last opener prepared.
  static cell_callback prepared() { return sheet_levels[static_cast<std::size_t>(sheet_level + 1)].callback; }
  static int send(cell_callback callback, int kind, int code, int row, double value, int row_count = 0,
                  int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = code;
    e.row = row;
    e.column = row + row_count;
    e.row_count = row_count;
    e.sub_code = sub_code;
    e.value_type = 2;
    e.value.d = value;
    return callback(e);
  }
  static std::vector<double> wavelengths() {
    std::vector<double> out;
    for (int j = 0; j < num_wavelengths; ++j) out.push_back(wavelength_table[j].wavelength);
    return out;
  }
  // A lens of surfaces 1..n, every one glass, with the three standard wavelengths.
  static void lens_of(int n) {
    std::vector<std::string> lines = {"LEN NEW \"sheets\"", "WV 0.58756 0.48613 0.65627"};
    for (int s = 1; s <= n; ++s) {
      lines.insert(lines.end(), {"NXT", "RD 100", "TH 2", s % 2 ? "GLA N-BK7" : "AIR"});
    }
    lines.insert(lines.end(), {"NXT", "END"});
    type(lines);
  }
  // How many boxes the user saw since the last call (their texts are the sessions' to check).
  static std::size_t boxes_shown() {
    const std::size_t n = boxes.size();
    boxes.clear();
    return n;
  }
};

TEST_F(lens_sub_sheet, WavelengthRowsInsertDeleteCopyAndPaste) {
  lens_of(2);
  ASSERT_EQ(open_wavelengths_spreadsheet(), 0);
  cell_callback sheet = prepared();
  ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
  // A default wavelength above 100 micrometres is no default: the new row gets the d line;
  // a zero default weight gives weight 1.
  set_pref_real(pref_wavelength_default, 150);
  set_pref_real(pref_weight_default, 0);
  ASSERT_EQ(send(sheet, row_insert, 0x6800, 1, 0, 0, 1), 0);
  EXPECT_EQ(wavelengths(), (std::vector<double>{0.58756, 0.48613, 0.58756, 0.65627}));
  EXPECT_EQ(wavelength_table[2].weight, 1.0);
  ASSERT_EQ(send(sheet, row_delete, 0x6800, 2, 0), 0);
  // Two rows copied and pasted at row 1 of three: five rows, the copies at rows 1 and 2.
  ASSERT_EQ(send(sheet, row_copy, 0x6800, 0, 0, 1), 0);
  ASSERT_EQ(send(sheet, row_paste, 0x6800, 1, 0), 0);
  EXPECT_EQ(wavelengths(), (std::vector<double>{0.58756, 0.58756, 0.48613, 0.48613, 0.65627}));
  // A discarding close brings the three back.
  ASSERT_EQ(send(sheet, cell_kind_close, 0, 0, 0, 0, -1), 0);
  EXPECT_EQ(wavelengths(), (std::vector<double>{0.58756, 0.48613, 0.65627}));
}

TEST_F(lens_sub_sheet, WavelengthValuesAndTheLastRow) {
  type({"LEN NEW \"one\"", "WV 0.55", "END"});
  ASSERT_EQ(open_wavelengths_spreadsheet(), 0);
  cell_callback sheet = prepared();
  ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
  const struct {
    int code;
    double value;
    double wavelength, weight;
    std::size_t boxes;
  } cases[] = {
      {494, 0.7, 0.7, 1.0, 0},  {494, 3.0, 3.0, 1.0, 1},  // kept, with a warning
      {494, -1.0, 3.0, 1.0, 1}, {495, 2.0, 3.0, 2.0, 0}, {495, -2.0, 3.0, 2.0, 1},
  };
  boxes.clear();
  for (const auto& c : cases) {
    send(sheet, cell_kind_value, c.code, 0, c.value);
    EXPECT_EQ(wavelength_table[0].wavelength, c.wavelength) << c.code << " " << c.value;
    EXPECT_EQ(wavelength_table[0].weight, c.weight) << c.code << " " << c.value;
    EXPECT_EQ(boxes_shown(), c.boxes) << c.code << " " << c.value;
  }
  ASSERT_EQ(send(sheet, row_delete, 0x6800, 0, 0), 0);
  EXPECT_EQ(num_wavelengths, 1);
  EXPECT_EQ(boxes_shown(), 1u);
  send(sheet, cell_kind_close, 0, 0, 0, 0, 0);
}

TEST_F(lens_sub_sheet, SpecialApertureCountCellAllowsOneOrTwo) {
  lens_of(2);
  current_surface = 2;
  ASSERT_EQ(open_special_aperture_sheet(2), 0);
  cell_callback sheet = prepared();
  ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(surface(2).special_aperture_count, 1);
  const struct {
    double typed;
    int count;
  } cases[] = {{5, 2}, {0, 1}, {2, 2}, {1, 1}};
  for (const auto& c : cases) {
    send(sheet, cell_kind_value, 708, 2, c.typed);
    EXPECT_EQ(surface(2).special_aperture_count, c.count) << c.typed;
  }
  // Left empty, the entry goes at the close.
  send(sheet, cell_kind_close, 0, 0, 0, 0, 0);
  EXPECT_EQ(surface(2).special_aperture_count, 0);
}

// The line of the system-data sheet holding the units, and the field the units sit in.
struct unit_cell {
  std::string line;
  int code = -1;
};

unit_cell shown_unit() {
  const auto lines = area_lines(3);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    for (const area_field& f : area_fields(3, static_cast<int>(k))) {
      if ((f.code & 0x7FF) == 474) return {lines[k].substr(static_cast<std::size_t>(f.start)), f.code};
    }
  }
  return {};
}

TEST_F(lens_sub_sheet, SystemDataShowsNamedUnitsOnTheirButton) {
  lens_of(2);
  ASSERT_EQ(open_system_data_sheet(), 0);
  cell_callback sheet = prepared();
  const struct {
    double mm;
    const char* shown;
    int code;
  } cases[] = {
      {1, " mm ", 0x6000 + 474},      {10, " cm ", 0x6000 + 474},       {25.4, " in ", 0x6000 + 474},
      {1000, "   m  ", 0x6000 + 474}, {2, "   2.000000", 0x4000 + 474},
  };
  for (const auto& c : cases) {
    lens_unit_mm = c.mm;
    ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
    const unit_cell u = shown_unit();
    EXPECT_EQ(u.code, c.code) << c.mm;
    EXPECT_EQ(u.line.substr(0, std::string(c.shown).size()), c.shown) << c.mm << ": " << u.line;
    send(sheet, cell_kind_close, 0, 0, 0, 0, 0);
  }
}

TEST_F(lens_sub_sheet, SystemDataEditsAndTheirUndo) {
  lens_of(2);
  ASSERT_EQ(open_system_data_sheet(), 0);
  cell_callback sheet = prepared();
  lens_unit_mm = 1;
  ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
  const double pressure = air_pressure;
  const int global = global_coord_surface;
  send(sheet, cell_kind_value, 479, 0, -1);  // below 0: ignored
  EXPECT_EQ(air_pressure, pressure);
  send(sheet, cell_kind_value, 479, 0, 0.8);
  EXPECT_EQ(air_pressure, 0.8);
  send(sheet, cell_kind_value, 487, 0, image_surface + 1);  // beyond the image: ignored
  EXPECT_EQ(global_coord_surface, global);
  send(sheet, cell_kind_value, 487, 0, 2);
  EXPECT_EQ(global_coord_surface, 2);
  // The afocal switch brings AMO along from 0 and back.
  cond_amo = 0;
  send(sheet, cell_kind_activated, 489, 0, 0);
  EXPECT_EQ(afocal_mode, 1);
  EXPECT_EQ(cond_amo, 1);
  send(sheet, cell_kind_activated, 489, 0, 0);
  EXPECT_EQ(afocal_mode, 0);
  EXPECT_EQ(cond_amo, 0);
  // The pairs: the pressed field's id is the setting.
  send(sheet, cell_kind_activated, 557, 1, 0);
  EXPECT_EQ(cond_epxy, 1);
  send(sheet, cell_kind_activated, 557, 0, 0);
  EXPECT_EQ(cond_epxy, 0);
  // Temperature: the lens's solves go first (the user agreed to lose them), then the new
  // temperature holds.
  answer_loss_questions([](const char*) { return true; });
  send(sheet, cell_kind_value, 478, 0, 35);
  EXPECT_EQ(lens_temperature, 35);
  EXPECT_EQ(surface(1).aperture_kind, 1);
  send(sheet, cell_kind_value, 565, 0, 200);  // outside 1..180: ignored
  EXPECT_NE(extended_aperture_angle, 200);
  send(sheet, cell_kind_value, 565, 0, 60);
  EXPECT_EQ(extended_aperture_angle, 60);
  send(sheet, cell_kind_close, 0, 0, 0, 0, -1);
  EXPECT_EQ(air_pressure, pressure);
  EXPECT_EQ(global_coord_surface, global);
}

TEST_F(lens_sub_sheet, SystemNotesAreEightyColumnsAndComeBackOnDiscard) {
  lens_of(1);
  ASSERT_EQ(open_system_notes_sheet(), 0);
  cell_callback sheet = prepared();
  ASSERT_EQ(send(sheet, cell_kind_shown, 0, 0, 0), 0);
  cell_event_record e{};
  e.kind = cell_kind_value;
  e.field_code = 493;
  e.row = 2;
  e.value_type = 3;
  const std::string long_note(90, 'n');
  std::snprintf(entered_text.data(), entered_text.size(), "%s", long_note.c_str());
  ASSERT_EQ(sheet(e), 0);
  EXPECT_EQ(std::string(system_notes[1]), std::string(80, 'n'));
  std::snprintf(entered_text.data(), entered_text.size(), "short");
  ASSERT_EQ(sheet(e), 0);
  EXPECT_EQ(std::string(system_notes[1]), "short" + std::string(75, ' '));
  send(sheet, cell_kind_close, 0, 0, 0, 0, -1);
  EXPECT_EQ(std::string(system_notes[1]), "");
}

}  // namespace
