// The special-data editors as the spreadsheet shows them and as their cells change the lens:
// the conic section named after the conic constant, the drawing pen kept within a byte, and
// Cancel after a close that only suspended the editor undoing every edit since it opened.
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "ccl/messages.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "lensentry/lens_sheet.h"
#include "lensfiles/lens_writer.h"
#include "textout/sheets/sheet_levels.h"

namespace {

class special_editors : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    start_sheet_output();
    // The editors' labels are message texts: the build's message file.
    ASSERT_EQ(amo_load_messages(), 0);
    reset_sheet_levels();
    type({"LEN NEW \"editors\"", "NXT", "RD 40", "TH 5", "GLA N-BK7", "NXT", "RD -40", "TH 40", "NXT", "END"});
  }
  void TearDown() override {
    reset_sheet_levels();
    reset_text_output();
    lens_entry_test::TearDown();
  }
  // Opens the editor of menu index k on surface s: the level the special-data command prepared.
  static cell_callback open(int k, int s) {
    current_surface = s;
    EXPECT_EQ(run("special_data_sheet " + std::to_string(k)), 0);
    const cell_callback callback = sheet_levels[static_cast<std::size_t>(sheet_level + 1)].callback;
    EXPECT_NE(callback, nullptr);
    return callback;
  }
  static int send(cell_callback callback, int kind, int field, int id, double value = 0, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = field;
    e.row = id;
    e.column = id;
    e.value_type = 2;
    e.value.d = value;
    e.sub_code = sub_code;
    return callback(e);
  }
  // The lens's three sums, as a save would write them.
  static std::string lens_state() {
    const auto sums = lens_checksum_pass();
    return std::to_string(sums[0]) + " " + std::to_string(sums[1]) + " " + std::to_string(sums[2]);
  }
  static std::string area_text() {
    flush_output_line();
    std::string text;
    for (const std::string& l : area_lines(3)) text += l + "\n";
    return text;
  }
  // The editor displayed (opened, or shown again after a level above it closed).
  static std::string shown(cell_callback callback) {
    clear_text_area(3, 0);
    send(callback, cell_kind_shown, 0, 0);
    return area_text();
  }
};

TEST_F(special_editors, ConicConstantNamesItsConicSection) {
  const cell_callback conic = open(9, 1);
  shown(conic);
  // A conic constant below -1 is a hyperboloid, -1 a paraboloid, between -1 and 0 a prolate
  // ellipsoid, 0 a sphere, above 0 an oblate ellipsoid.
  const struct {
    double cc;
    const char* section;
  } cases[] = {
      {-2.5, "hyperboloid"}, {-1, "paraboloid"}, {-0.5, "prolate ellipsoid"}, {0, "sphere"}, {0.3, "oblate ellipsoid"}};
  for (const auto& c : cases) {
    // The editor draws itself again after the value.
    clear_text_area(3, 0);
    send(conic, cell_kind_value, 622, 1, c.cc);
    EXPECT_EQ(surface(1).CC, c.cc);
    EXPECT_NE(area_text().find(c.section), std::string::npos) << c.cc;
  }
  send(conic, cell_kind_close, 0, 0, 0, -1);
  EXPECT_EQ(surface(1).CC, 0.0);
}

TEST_F(special_editors, DrawingPenStaysWithinAByte) {
  const cell_callback options = open(2, 1);
  shown(options);
  const struct {
    double typed;
    int kept;
  } cases[] = {{12, 12}, {256, 12}, {-1, 12}, {255, 255}, {0, 0}};
  for (const auto& c : cases) {
    send(options, cell_kind_value, 676, 1, c.typed);
    EXPECT_EQ(surface(1).LDP, c.kept) << c.typed;
  }
  send(options, cell_kind_close, 0, 0, 0, 0);
}

TEST_F(special_editors, CancelAfterASuspendingCloseUndoesEveryEdit) {
  const struct {
    int index;
    int field;
    double value;
  } editors[] = {{9, 622, -1},     {10, 682, 1e-5}, {6, 655, 0.5}, {7, 740, 25},
                 {28, 691, 0.002}, {40, 687, 0.5},  {2, 613, 80}};
  for (const auto& e : editors) {
    const std::string before = lens_state();
    const cell_callback editor = open(e.index, 1);
    shown(editor);
    EXPECT_EQ(send(editor, cell_kind_value, e.field, 1, e.value), 0) << e.index;
    EXPECT_NE(lens_state(), before) << e.index;
    // Another level covers the editor, then it is shown again with a further edit.
    send(editor, cell_kind_close, 0, 0, 0, 1);
    shown(editor);
    EXPECT_EQ(send(editor, cell_kind_value, e.field, 1, 2 * e.value), 0) << e.index;
    send(editor, cell_kind_close, 0, 0, 0, -1);
    EXPECT_EQ(lens_state(), before) << e.index;
  }
}

}  // namespace
