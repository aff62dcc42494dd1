// The element-drawing sheets driven by cell events as the spreadsheet sends them: values
// refused and kept, the undo copies of the element and surface sheets, the delete button and
// the fields a mirror's sheet cannot enter.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "Platform/DeviceContext.h"
#include "ccl/messages.h"
#include "drawing/drawing.h"
#include "drawing/element_drawings.h"
#include "lens/element_record.h"
#include "drawing/element_sheets.h"
#include "graphics/gfx_window.h"
#include "graphics/stroke_font.h"
#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens_entry_fixture.h"
#include "../graphics/offscreen_window.h"
#include "../recording_sink.h"

namespace {

using callback = int (*)(cell_event_record&);

class element_sheets : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    ASSERT_EQ(amo_load_messages(), 0);
    reset_text_output();
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(create_text_area(platform::no_window, n, text_window_capacity, 0, 0), 0);
    ccl_host.main_loop_running = [] { return true; };
    set_pref_bool(pref_output_text, 1);
    set_pref_bool(pref_revert_enable, 1);
    gfx_reset_subsystem();
    ASSERT_EQ(gfx_load_stroke_font(), 0);
    window_.attach(1000, 714);
    register_drawing_builtins();
    element_edit_state = {};
    element_diameter_grew = 0;
  }
  void TearDown() override {
    reset_sheet_levels();
    gfx_reset_subsystem();
    reset_text_output();
    lens_entry_test::TearDown();
  }

  // Biconvex singlet R +/-50, TH 5, 25 mm across (diameter class 1: irregularity 2 fringes).
  static void singlet() {
    type({"LEN NEW \"singlet\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5168 1.5168 1.5168", "AP 12.5", "NXT",
          "RD -50", "TH 48", "AP 12.5", "END 3"});
  }
  // The element sheet of surface 1 as 432 opens it, shown.
  static void open_element() {
    ASSERT_EQ(run("element_edit 1"), 0);
    ASSERT_NE(record(), nullptr);
    ASSERT_EQ(send(element_sheet_callback, cell_kind_shown), 0);
  }
  // The surface sheet of a side as its button opens it: the element level closes keeping
  // its undo copy, the surface level shows.
  static void open_surface(int button) {
    ASSERT_EQ(send(element_sheet_callback, cell_kind_activated, button), 0);
    ASSERT_EQ(send(element_sheet_callback, cell_kind_close, 0, 1), 0);
    ASSERT_EQ(send(surface_sheet_callback, cell_kind_shown), 0);
  }
  static element_drawing_record* record() { return surface(1).element_record; }

  static int send(callback to, int kind, int code = 0, int sub_code = 0) {
    cell_event_record e{};
    e.kind = kind;
    e.field_code = code;
    e.sub_code = sub_code;
    return to(e);
  }
  static int enter(callback to, int code, double value) {
    cell_event_record e{};
    e.kind = cell_kind_value;
    e.field_code = code;
    e.value_type = 2;
    e.value.d = value;
    return to(e);
  }
  static int enter_int(callback to, int code, int value) {
    cell_event_record e{};
    e.kind = cell_kind_value;
    e.field_code = code;
    e.value_type = 1;
    e.value.i = value;
    return to(e);
  }
  // The sheet field of a number, with its kind and skip bits, from the spreadsheet area.
  static int printed_field(int number) {
    const std::vector<std::string> lines = area_lines(3);
    for (std::size_t k = 0; k < lines.size(); ++k)
      for (const area_field& f : area_fields(3, static_cast<int>(k)))
        if ((f.code & 0x7FF) == number) return f.code;
    return -1;
  }
  static std::string sheet_text() {
    std::string all;
    for (const std::string& l : area_lines(3)) all += l + "\n";
    return all;
  }

  offscreen_window window_;
};

TEST_F(element_sheets, NegativeAndOversizedNumbersAreRefusedAndChangeNothing) {
  singlet();
  open_element();
  element_drawing_record& r = *record();
  element_surface_part& left = r.parts[0];
  element_defaults_record& d = element_defaults;
  struct entry_case {
    const char* name;
    callback to;
    int code;
    double value;
    bool integer;
    int status;
    std::function<double()> field;
  };
  const std::vector<entry_case> cases = {
      {"diameter", element_sheet_callback, 4, -1, false, -923, [&] { return r.diameter; }},
      {"tolerance plus", element_sheet_callback, 5, -1, false, -923, [&] { return r.tolerance_plus; }},
      {"tolerance minus", element_sheet_callback, 18, -0.1, false, -923, [&] { return r.tolerance_minus; }},
      {"bubble count", element_sheet_callback, 7, -1, true, -923, [&] { return r.bubble_count; }},
      {"bubble count beyond int16", element_sheet_callback, 7, 40000, true, -930, [&] { return r.bubble_count; }},
      {"stress", element_sheet_callback, 6, -2, true, -923, [&] { return r.stress_birefringence; }},
      {"edge number 2 beyond int16", element_sheet_callback, 16, 32768, true, -930,
       [&] { return r.edge_texture_number_2; }},
      {"default RMSi", defaults_sheet_callback, 32, -0.05, false, -923, [&] { return d.lengths[4]; }},
      {"default edge number 1", defaults_sheet_callback, 15, -1, true, -923, [&] { return d.counts[0]; }},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = c.field();
    const int status = c.integer ? enter_int(c.to, c.code, static_cast<int>(c.value)) : enter(c.to, c.code, c.value);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(c.field(), before);
  }
  open_surface(11);
  const double chamfer = left.chamfer_least;
  EXPECT_EQ(enter(surface_sheet_callback, 21, -1), -923);
  EXPECT_EQ(left.chamfer_least, chamfer);
  EXPECT_EQ(enter_int(surface_sheet_callback, 34, -3), -923);
  EXPECT_EQ(enter_int(surface_sheet_callback, 34, 7), 0);
  EXPECT_EQ(left.imperfection_count, 7);
}

TEST_F(element_sheets, DiameterAndSymmetricIrregularityHaveLowerAndUpperBounds) {
  singlet();
  open_element();
  // Both surfaces are 25 mm across: a smaller element diameter is refused.
  EXPECT_EQ(enter(element_sheet_callback, 4, 24.9), -929);
  EXPECT_DOUBLE_EQ(record()->diameter, 25);
  EXPECT_EQ(enter(element_sheet_callback, 4, 27), 0);
  EXPECT_DOUBLE_EQ(record()->diameter, 27);
  // 3/ A(B/C): C is part of the irregularity B, 2 fringes for a class-1 element.
  open_surface(12);
  EXPECT_EQ(enter(surface_sheet_callback, 30, 2.5), -934);
  EXPECT_EQ(record()->parts[1].symmetric_irregularity, 0);
  EXPECT_EQ(enter(surface_sheet_callback, 30, 1.5), 0);
  EXPECT_EQ(record()->parts[1].symmetric_irregularity, 1.5);
  EXPECT_EQ(record()->parts[0].symmetric_irregularity, 0);
}

TEST_F(element_sheets, ARaisedDiameterIsToldOnceAtTheNextRefresh) {
  singlet();
  open_element();
  EXPECT_FALSE(reported("box", -935));
  // A lens change made the surfaces larger than the element while the sheet was open.
  record()->diameter = 20;
  recorded_output.clear();
  ASSERT_EQ(send(element_sheet_callback, cell_kind_shown), 0);
  EXPECT_TRUE(reported("box", -935));
  EXPECT_DOUBLE_EQ(record()->diameter, 25);
  recorded_output.clear();
  ASSERT_EQ(send(element_sheet_callback, cell_kind_shown), 0);
  EXPECT_FALSE(reported("box", -935));
}

TEST_F(element_sheets, SurfaceSheetCancelGoesBackToItsFirstRefreshOnly) {
  singlet();
  open_element();
  // Made in the element sheet before the surface sheet opened: kept by the surface's Cancel.
  ASSERT_EQ(enter(element_sheet_callback, 4, 30), 0);
  open_surface(11);
  ASSERT_EQ(enter(surface_sheet_callback, 21, 0.5), 0);
  ASSERT_EQ(enter(surface_sheet_callback, 40, 0.25), 0);
  // Cancel: the level closing gets sub-code -1 and the lens comes back from its slot file.
  ASSERT_EQ(send(surface_sheet_callback, cell_kind_close, 0, -1), 0);
  ASSERT_NE(record(), nullptr);
  EXPECT_DOUBLE_EQ(record()->parts[0].chamfer_least, 0.2);
  EXPECT_DOUBLE_EQ(record()->parts[0].edge_chip, 0);
  EXPECT_DOUBLE_EQ(record()->diameter, 30);
  // The element sheet is still open and shows again; its own Cancel goes back to before 432.
  ASSERT_EQ(send(element_sheet_callback, cell_kind_shown), 0);
  EXPECT_NE(sheet_text().find("Element Surfaces 1 - 2"), std::string::npos) << sheet_text();
  ASSERT_EQ(send(element_sheet_callback, cell_kind_close, 0, -1), 0);
  EXPECT_EQ(record(), nullptr);
}

TEST_F(element_sheets, AcceptingTheElementSheetDrawsTheElement) {
  singlet();
  open_element();
  ASSERT_EQ(send(element_sheet_callback, cell_kind_close, 0, 0), 0);
  EXPECT_TRUE(reported("box", -979)) << recorded_output;
  ASSERT_NE(record(), nullptr);
}

TEST_F(element_sheets, TheDeleteButtonAsksFirst) {
  singlet();
  open_element();
  answer_loss_questions([](const char*) { return false; });
  ASSERT_EQ(send(element_sheet_callback, cell_kind_activated, 17), 0);
  EXPECT_TRUE(reported("box", -517));
  EXPECT_NE(record(), nullptr);
  answer_loss_questions([](const char*) { return true; });
  ASSERT_EQ(send(element_sheet_callback, cell_kind_activated, 17), 0);
  EXPECT_EQ(record(), nullptr);
  // A field without an action answers -9999.
  open_element();
  EXPECT_EQ(send(element_sheet_callback, cell_kind_activated, 4), -9999);
}

TEST_F(element_sheets, SheetLinesShowTheElementAndItsFields) {
  singlet();
  open_element();
  const std::string text = sheet_text();
  // The index at the d line (587.6 nm) with the default tolerance of 0.001.
  EXPECT_NE(text.find("n d 1.516800 +/- 0.001000"), std::string::npos) << text;
  struct field_case {
    int number, kind;
    bool skip;
  };
  // No edge texture value: its numbers cannot be entered.
  const std::vector<field_case> fields = {{2, 1, false},  {3, 3, false},   {4, 0, false},   {6, 8, false},
                                          {9, 14, false}, {11, 12, false}, {12, 12, false}, {15, 0, true},
                                          {16, 0, true},  {17, 12, false}, {19, 12, false}, {20, 14, false}};
  for (const field_case& f : fields) {
    SCOPED_TRACE(f.number);
    EXPECT_EQ(printed_field(f.number), f.number | f.kind << 11 | (f.skip ? 0x8000 : 0));
  }
}

TEST_F(element_sheets, AMirrorSheetSkipsTheEmptySideAndTheMaterial) {
  type({"LEN NEW \"mirror\"", "EBR 5", "NXT", "RD -100", "TH -60", "RFL", "AP 20", "NXT", "TH 0", "END 2"});
  open_element();
  EXPECT_NE(sheet_text().find("Reflective Element Surface 1"), std::string::npos) << sheet_text();
  // The mirror is the left side: the right side is the blank's back, with nothing to edit.
  EXPECT_EQ(printed_field(11), 11 | 12 << 11);
  EXPECT_EQ(printed_field(12), 12 | 12 << 11 | 0x8000);
  for (int material : {6, 7, 8, 9, 10}) {
    SCOPED_TRACE(material);
    EXPECT_NE(printed_field(material) & 0x8000, 0);
  }
}

TEST_F(element_sheets, DefaultsFieldSixteenIsTheSecondEdgeNumber) {
  singlet();
  ASSERT_EQ(run("element_sheet"), 0);
  ASSERT_EQ(send(defaults_sheet_callback, cell_kind_shown), 0);
  element_defaults.flags[1] = 2;
  element_defaults.set = 0;
  ASSERT_EQ(enter_int(defaults_sheet_callback, 16, 7), 0);
  EXPECT_EQ(element_defaults.counts[1], 7);
  EXPECT_EQ(element_defaults.counts[0], 0);
  EXPECT_EQ(element_defaults.set, 1);
  ASSERT_EQ(send(defaults_sheet_callback, cell_kind_shown), 0);
  EXPECT_EQ(printed_field(16), 16);
  char shown[160] = {};
  cell_event_record e{};
  e.kind = cell_kind_entered;
  e.field_code = 16;
  e.value.p = shown;
  ASSERT_EQ(defaults_sheet_callback(e), 0);
  EXPECT_STREQ(shown, "7");
  // A new record starts from the defaults.
  ASSERT_EQ(run("element_drawing_draw 1"), 0);
  EXPECT_EQ(record()->edge_texture_number_2, 7);
  EXPECT_EQ(record()->edge_texture_value_index, 2);
}

}  // namespace
