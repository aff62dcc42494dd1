// The tolerance spreadsheets driven through their cell events: values and statuses typed into
// cells, the coupled x and y kinds, the test wavelength, the rows that cannot be inserted,
// and what opening and closing do to the lens and its records.
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "lensfiles/lens_writer.h"
#include "optimize/optimize.h"
#include "optimize/tolerance.h"
#include "paraxial/paraxial.h"
#include "textout/sheets/sheet_levels.h"

namespace {

class tolerance_sheet_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    start_sheet_output();
    reset_sheet_levels();
    type({"LEN NEW \"doublet\"", "EBR 5", "NXT", "RD 40", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 6", "NXT", "RD -30",
          "TH 2", "GLA N16 1.6 1.6 1.6", "NXT", "RD -200", "TH 40", "NXT", "END"});
  }
  void TearDown() override {
    reset_sheet_levels();
    reset_text_output();
    lens_entry_test::TearDown();
  }

  // Opens the sheet the command prepares: the callback of the level it pushed.
  static cell_callback open(const char* command) {
    EXPECT_EQ(run(command), 0) << command;
    cell_callback callback = sheet_levels[static_cast<std::size_t>(sheet_level + 1)].callback;
    EXPECT_NE(callback, nullptr);
    cell_event_record e{};
    e.kind = cell_kind_shown;
    EXPECT_EQ(callback(e), 0);
    return callback;
  }
  static int send(cell_callback callback, int kind, int code, int row, double value = 0, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = code;
    e.row = e.column = row;
    e.value_type = 2;
    e.value.d = value;
    e.sub_code = sub_code;
    return callback(e);
  }
  static const surface_tolerances& record(int s) { return *surface_array[s].tolerance_record; }
  // The surfaces of the lens as file text. The undo slot file rounds the field angle, and
  // with it the object's aperture and the header's checksum, so those stay out.
  static std::string lens_rows() {
    const std::string text = lens_file_text(nullptr);
    return text.substr(text.find("// SRF 1"));
  }
};

TEST_F(tolerance_sheet_test, CellsStoreValuesAndCoupledKindsFollow) {
  cell_callback sheet = open("tolerance_sheet");
  for (int s = 1; s <= image_surface; ++s) ASSERT_NE(surface_array[s].tolerance_record, nullptr) << s;
  EXPECT_TRUE(ccl_flag_test(flag_surface_tolerance_sheet_open));
  EXPECT_TRUE(ccl_flag_test(flag_tolerance_sheet_open));
  const struct {
    bool coupled;
    int code, kind, partner;
    double value;
  } cases[] = {
      {true, 722, tol_DCT, tol_DXT, 0.02},      // decentre y to x
      {true, 727, tol_TLT, tol_TBT, 0.3},       // tilt a to b
      {false, 722, tol_DCT, tol_DXT, 0.05},     // uncoupled: the partner keeps its value
      {true, 0x4000 + 721, tol_THT, -1, 0.07},  // a kind without partner, through its wide cell
      {true, 725, tol_RDT, -1, 0.2},            // no default: the status stays set
  };
  for (const auto& c : cases) {
    cond_txyc = c.coupled;
    const double partner_before = c.partner >= 0 ? record(2).value[c.partner] : 0;
    EXPECT_EQ(send(sheet, cell_kind_value, c.code, 2, c.value), 0);
    EXPECT_EQ(record(2).value[c.kind], c.value);
    EXPECT_EQ(record(2).status[c.kind], 1);
    if (c.partner < 0) continue;
    EXPECT_EQ(record(2).value[c.partner], c.coupled ? c.value : partner_before) << c.code;
    if (c.coupled) {
      EXPECT_EQ(record(2).status[c.partner], 1);
    }
  }
  cond_txyc = 0;
  // A negative test wavelength is kept positive.
  EXPECT_EQ(send(sheet, cell_kind_value, 0x4000 + 498, 0x3fff, -0.6328), 0);
  EXPECT_DOUBLE_EQ(cond_twl, 0.6328);
  for (int kind : {1, 2, 12}) EXPECT_EQ(send(sheet, kind, 725, 1), -3269) << kind;
  EXPECT_EQ(send(sheet, cell_kind_close, 0, 0, 0, 0), 0);
  EXPECT_FALSE(ccl_flag_test(flag_surface_tolerance_sheet_open));
}

// Cancel puts the lens back as it was when the sheet opened; a plain close keeps the edits
// and frees the records that hold nothing.
TEST_F(tolerance_sheet_test, CancelRestoresTheLensAndCloseFreesEmptyRecords) {
  ASSERT_EQ(surface_array[1].tolerance_record, nullptr);
  const std::string before = lens_rows();
  cell_callback sheet = open("tolerance_sheet");
  send(sheet, cell_kind_value, 725, 1, 0.3);
  EXPECT_EQ(send(sheet, cell_kind_close, 0, 0, 0, -1), 0);
  EXPECT_EQ(lens_rows(), before);

  sheet = open("tolerance_sheet");
  send(sheet, cell_kind_value, 725, 1, 0.3);
  EXPECT_EQ(send(sheet, cell_kind_close, 0, 0, 0, 0), 0);
  ASSERT_NE(surface_array[1].tolerance_record, nullptr);
  EXPECT_EQ(record(1).value[tol_RDT], 0.3);
  for (int s = 2; s <= image_surface; ++s) EXPECT_EQ(surface_array[s].tolerance_record, nullptr) << s;
}

// The slot's lens file holds no tolerances: a cancel puts back the records the sheet opened
// with from its own copy, a record typed before the open as well as one the sheet made, and
// asks first whenever a tolerance alone changed.
TEST_F(tolerance_sheet_test, CancelPutsBackTheTolerancesOfTheOpen) {
  surface_tolerances* typed = ensure_surface_tolerances(1);
  ASSERT_NE(typed, nullptr);
  typed->value[tol_RDT] = 0.05;
  typed->value[tol_THT] = 0.08;
  typed->status[tol_THT] = 2;
  const surface_tolerances before = *typed;
  const struct {
    const char* command;
    int kind, code, row;
    double value;
  } edits[] = {
      {"tolerance_sheet", tol_RDT, 725, 1, 0.3},            // a typed value changed
      {"tolerance_sheet", tol_THT, 0x4000 + 721, 1, 0.01},  // a held value changed
      {"tolerance_sheet", tol_THT, 0x4000 + 721, 2, 0.07},  // a surface without record
      {"element_tolerance_sheet", tol_CDY, 735, 1, 0.04},   // an element decentre
  };
  for (const auto& e : edits) {
    cell_callback sheet = open(e.command);
    EXPECT_EQ(send(sheet, cell_kind_cancel, 0, 0), 1) << e.command << " unchanged";
    EXPECT_EQ(send(sheet, cell_kind_value, e.code, e.row, e.value), 0);
    EXPECT_EQ(record(e.row).value[e.kind], e.value);
    EXPECT_NE(send(sheet, cell_kind_cancel, 0, 0), 1) << e.command << " row " << e.row;
    EXPECT_EQ(send(sheet, cell_kind_close, 0, 0, 0, -1), 0);
    ASSERT_NE(surface_array[1].tolerance_record, nullptr) << e.command;
    for (int k = 0; k < tolerance_kind_count; ++k) {
      EXPECT_EQ(record(1).status[k], before.status[k]) << k;
      if (!tolerance_kind_has_default(k) || before.status[k] != 0) {
        EXPECT_EQ(record(1).value[k], before.value[k]) << k;
      }
    }
    for (int s = 2; s <= image_surface; ++s) EXPECT_EQ(surface_array[s].tolerance_record, nullptr) << s;
  }
  // Confirmed, the same edit stays.
  cell_callback sheet = open("tolerance_sheet");
  send(sheet, cell_kind_value, 725, 1, 0.3);
  EXPECT_EQ(send(sheet, cell_kind_close, 0, 0, 0, 0), 0);
  EXPECT_EQ(record(1).value[tol_RDT], 0.3);
}

// Closing one sheet while the other is open frees no record; the element sheet refuses a
// lens without a complete element.
TEST_F(tolerance_sheet_test, ClosingOneSheetKeepsTheRecordsOfTheOther) {
  cell_callback surfaces = open("tolerance_sheet");
  cell_callback elements = open("element_tolerance_sheet");
  EXPECT_TRUE(ccl_flag_test(flag_element_tolerance_sheet_open));
  EXPECT_EQ(send(surfaces, cell_kind_close, 0, 0, 0, 0), 0);
  for (int s = 1; s <= image_surface; ++s) EXPECT_NE(surface_array[s].tolerance_record, nullptr) << s;
  EXPECT_EQ(send(elements, cell_kind_value, 735, 1, 0.04), 0);
  EXPECT_EQ(record(1).value[tol_CDY], 0.04);
  EXPECT_EQ(send(elements, cell_kind_close, 0, 0, 0, 0), 0);
  EXPECT_NE(surface_array[1].tolerance_record, nullptr);
  EXPECT_EQ(surface_array[2].tolerance_record, nullptr);
  type({"LEN NEW \"mirror\"", "EBR 5", "NXT", "RD -100", "GLA RFL", "TH -50", "NXT", "END"});
  EXPECT_EQ(run("element_tolerance_sheet"), -3458);
}

}  // namespace
