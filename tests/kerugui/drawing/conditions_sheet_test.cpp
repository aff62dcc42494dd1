// The drawing-conditions sheet driven by cell events as the spreadsheet sends them: values
// checked before they are stored, the bundle table grown and shrunk, the choice fields and
// options, and the undo copy that a cancel gives back.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../textout/textout_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "drawing/conditions_sheet.h"
#include "drawing_fixture.h"
#include "lens/condition_records.h"
#include "lens/preferences.h"
#include "lensfiles/lens_writer.h"
#include "textout/sheets/sheet_levels.h"

namespace {

class conditions_sheet : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    start_sheet_output();
    reset_drawing_conditions_sheet();
    singlet();
  }
  void TearDown() override {
    reset_drawing_conditions_sheet();
    reset_text_output();
    drawing_test::TearDown();
  }
  static int send(int kind, int code, int row, int value, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = code;
    e.row = e.column = row;
    e.value_type = 1;
    e.value.i = value;
    e.sub_code = sub_code;
    return drawing_conditions_callback(e);
  }
  static int send_real(int code, int row, double value) {
    cell_event_record e{};
    e.kind = cell_kind_value;
    e.field_code = code;
    e.row = e.column = row;
    e.value_type = 2;
    e.value.d = value;
    return drawing_conditions_callback(e);
  }
  static std::string field_text(int code, int row) {
    cell_event_record e{};
    e.kind = cell_kind_entered;
    e.field_code = code;
    e.row = row;
    entered_text[0] = '\0';
    e.value.p = entered_text.data();
    EXPECT_EQ(drawing_conditions_callback(e), 0);
    return entered_text.data();
  }
  static int run_text(const char* line) {
    cell_event_record e{};
    e.kind = cell_kind_text;
    std::snprintf(entered_text.data(), entered_text.size(), "%s", line);
    e.value.p = entered_text.data();
    return drawing_conditions_callback(e);
  }
  static drawing_conditions_record& dc() { return *drawing_conditions; }
  static const drawing_ray_set& bundle(int i) { return dc().ray_sets[i]; }
};

TEST_F(conditions_sheet, BundleCountGrowsWithEmptyFansAndKeepsHiddenOnesWhenLowered) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  EXPECT_TRUE(ccl_flag_test(flag_condition_sheet_open));
  ASSERT_EQ(send(cell_kind_value, 516, 0, 5), 0);
  ASSERT_EQ(dc().values[6], 5);
  for (int i : {3, 4}) {
    EXPECT_EQ(bundle(i).rays, 0) << i;
    EXPECT_EQ(bundle(i).wavelength, 1) << i;
    EXPECT_EQ(bundle(i).y_fan, 1) << i;
    EXPECT_EQ(bundle(i).pupil_first, 0) << i;
    EXPECT_EQ(bundle(i).pupil_last, 0) << i;
  }
  ASSERT_EQ(send(cell_kind_value, 516, 0, 1), 0);
  EXPECT_EQ(dc().values[6], 1);
  EXPECT_EQ(dc().ray_sets_allocated, 5);
  // A negative count is no count, nor one past what the listing numbers (999): refused.
  EXPECT_NE(send(cell_kind_value, 516, 0, -2), 0);
  EXPECT_EQ(dc().values[6], 1);
  EXPECT_NE(send(cell_kind_value, 516, 0, 172957795), 0);
  EXPECT_EQ(dc().values[6], 1);
  EXPECT_EQ(dc().ray_sets_allocated, 5);
  ASSERT_EQ(send(cell_kind_value, 516, 0, 3), 0);
  // A new lens's second and third bundles: 0.7 of the field without rays, the edge with 3.
  EXPECT_EQ(bundle(1).field_y, 0.7);
  EXPECT_EQ(bundle(1).rays, 0);
  EXPECT_EQ(bundle(2).field_y, 1.0);
  EXPECT_EQ(bundle(2).rays, 3);
}

TEST_F(conditions_sheet, RaysGivenToAnEmptyPupilRangeSpanTheWholePupil) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send(cell_kind_value, 524, 1, 5), 0);
  EXPECT_EQ(bundle(1).rays, 5);
  EXPECT_EQ(bundle(1).pupil_first, -1);
  EXPECT_EQ(bundle(1).pupil_last, 1);
  // A fan that already had rays keeps its range.
  ASSERT_EQ(send_real(521, 0, -0.5), 0);
  ASSERT_EQ(send_real(522, 0, 0.0), 0);
  ASSERT_EQ(send(cell_kind_value, 524, 0, 5), 0);
  EXPECT_EQ(bundle(0).pupil_first, -0.5);
  EXPECT_EQ(bundle(0).pupil_last, 0.0);
}

TEST_F(conditions_sheet, OutOfRangeValuesAreRefusedAndChangeNothing) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  const int wavelengths = pref_int(10);
  // (The words of each refusal are the sheet refusals session's.)
  struct {
    int code, row, value, expected;
    int (*read)();
    bool refused;
  } cases[] = {
      // The image surface (3) means the automatic range, 0, as the typed DLFS takes it; a
      // surface past it is refused. Fewer than two profile points become two; a colour share
      // beyond 0..255 becomes the nearest end, as the typed DLSR/DLSG/DLSB take it.
      {510, 0, 3, 0, [] { return dc().after[2]; }, false},
      {510, 0, 4, 0, [] { return dc().after[2]; }, true},
      {510, 0, 2, 2, [] { return dc().after[2]; }, false},
      {511, 0, -1, 0, [] { return dc().after[3]; }, true},
      {511, 0, 1, 1, [] { return dc().after[3]; }, false},
      {531, 0, 1, 2, [] { return dc().after[4]; }, false},
      {531, 0, 2, 2, [] { return dc().after[4]; }, false},
      {532, 0, 256, 255, [] { return static_cast<int>(dc().more_flags[0]); }, false},
      {533, 0, -1, 0, [] { return static_cast<int>(dc().more_flags[1]); }, false},
      {534, 0, 300, 255, [] { return static_cast<int>(dc().more_flags[2]); }, false},
      {534, 0, 0, 0, [] { return static_cast<int>(dc().more_flags[2]); }, false},
      {526, 0, wavelengths + 1, 1, [] { return bundle(0).wavelength; }, true},
      {526, 0, 0, 0, [] { return bundle(0).wavelength; }, false},
      {512, 0, 45, 45, [] { return dc().values[0]; }, false},
      {517, 0, 6, 6, [] { return dc().values[4]; }, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(send(cell_kind_value, c.code, c.row, c.value), c.refused ? status_prepared : 0) << c.code;
    EXPECT_EQ(c.read(), c.expected) << c.code << " given " << c.value;
  }
}

TEST_F(conditions_sheet, OptionsSetSwitchesAndFanAxes) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send(cell_kind_activated, 11, 2, 0), 0);
  EXPECT_EQ(bundle(2).y_fan, 0);
  ASSERT_EQ(send(cell_kind_activated, 10, 2, 0), 0);
  EXPECT_EQ(bundle(2).y_fan, 1);
  ASSERT_EQ(send(cell_kind_activated, 527, 1, 0), 0);
  EXPECT_EQ(dc().flags[0], 1);
  ASSERT_EQ(send(cell_kind_activated, 528, 0, 0), 0);
  EXPECT_EQ(dc().flags[1], 0);
}

TEST_F(conditions_sheet, FieldTextsAreTheStoredValues) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send_real(506, 0, 12.25), 0);
  EXPECT_EQ(field_text(506, 0), "12.25");
  EXPECT_EQ(field_text(519, 1), "0.7");
  EXPECT_EQ(field_text(513, 0), "240");
  EXPECT_EQ(field_text(524, 0), "3");
  EXPECT_EQ(field_text(533, 0), "185");
}

// Every field of the sheet, as (code with its kind bits, id), in the order printed.
std::vector<std::pair<int, int>> sheet_fields() {
  std::vector<std::pair<int, int>> out;
  const auto lines = area_lines(3);
  for (int k = 0; k < static_cast<int>(lines.size()); ++k)
    for (const area_field& f : area_fields(3, k)) out.emplace_back(f.code, f.id);
  return out;
}

TEST_F(conditions_sheet, LayoutOpensEveryFieldAndOneLinePerBundle) {
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  // Values are plain cells, choices buttons (0x2000), options marked (0x3000) when set.
  std::vector<std::pair<int, int>> expected = {
      {506, 0},          {507, 0},          {513, 0},          {512, 0},          {510, 0},          {511, 0},
      {0x2000 | 530, 0}, {508, 0},          {509, 0},          {0x2000 | 529, 0}, {0x2000 | 514, 0}, {515, 0},
      {517, 0},          {0x2000 | 518, 0}, {0x3000 | 527, 0}, {0x2000 | 527, 1}, {0x2000 | 528, 0}, {0x3000 | 528, 1},
      {532, 0},          {533, 0},          {534, 0},          {516, 0},          {531, 0}};
  for (int i = 0; i < 3; ++i)
    for (const auto& f : std::vector<std::pair<int, int>>{
             {519, i}, {520, i}, {524, i}, {521, i}, {522, i}, {523, i}, {0x3000 | 10, i}, {0x2000 | 11, i}, {526, i}})
      expected.push_back(f);
  EXPECT_EQ(sheet_fields(), expected);
  // Without bundles the table and its heading go.
  ASSERT_EQ(send(cell_kind_value, 516, 0, 0), 0);
  expected.resize(23);
  EXPECT_EQ(sheet_fields(), expected);
}

TEST_F(conditions_sheet, CancelGivesBackTheLensAndConditionsAsOpened) {
  const auto sums = lens_checksum_pass();
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send(cell_kind_value, 516, 0, 5), 0);
  ASSERT_EQ(run_text("EBR 7"), 0);
  // A level above it and back: the undo copy is the one of the first opening.
  ASSERT_EQ(send(cell_kind_close, 0, 0, 0, 1), 0);
  EXPECT_TRUE(ccl_flag_test(flag_condition_sheet_open));
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send_real(519, 0, 0.3), 0);
  EXPECT_NE(lens_checksum_pass(), sums);
  ASSERT_EQ(send(cell_kind_close, 0, 0, 0, -1), 0);
  EXPECT_FALSE(ccl_flag_test(flag_condition_sheet_open));
  EXPECT_EQ(lens_checksum_pass(), sums);
  EXPECT_EQ(ebr_setting, 5.0);
  EXPECT_EQ(dc().values[6], 3);
  EXPECT_EQ(bundle(0).field_y, 0.0);
  // Accepting keeps the edits.
  ASSERT_EQ(send(cell_kind_shown, 0, 0, 0), 0);
  ASSERT_EQ(send(cell_kind_value, 516, 0, 2), 0);
  ASSERT_EQ(send(cell_kind_close, 0, 0, 0, 0), 0);
  EXPECT_EQ(dc().values[6], 2);
}

}  // namespace
