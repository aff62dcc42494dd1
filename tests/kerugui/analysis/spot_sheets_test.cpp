// The spot settings and object-point spreadsheets as their cells report edits: which edits
// are taken, which leave a computed spot diagram valid, and what leaving with cancel undoes.
#include <string>

#include "analysis/object_point_sheet.h"
#include "analysis/spot_settings_sheet.h"
#include "base/program_flags.h"
#include "lensfiles/lens_files.h"
#include "raytrace/ray_trace.h"
#include "spot_fixture.h"
#include "ccl/ccl_flags.h"

namespace {

cell_event_record event_of(int kind, int field, int row = 0) {
  cell_event_record e{};
  e.kind = kind;
  e.field_code = field;
  e.row = row;
  return e;
}

cell_event_record value_event(int field, double v) {
  cell_event_record e = event_of(cell_kind_value, field);
  e.value_type = 2;
  e.value.d = v;
  return e;
}

class spot_sheets_test : public spot_test {
 protected:
  void SetUp() override {
    spot_test::SetUp();
    paraboloid();
    ASSERT_EQ(compute(17.03), 0);
  }
  static bool valid(int flag) { return ccl_flag_test(flag) != 0; }
};

TEST_F(spot_sheets_test, edits_take_positive_values_and_keep_the_spot_diagram_only_for_the_display_values) {
  struct edit_case {
    const char* what;
    cell_event_record event;
    double spot_settings_record::*real;
    byte_t spot_settings_record::*byte;
    double expected;
    bool stays_valid;
    bool refused = false;  // in words, nothing changed
  };
  using r = spot_settings_record;
  const edit_case cases[] = {
      {"divisions", value_event(567, 20), &r::grid_divisions, nullptr, 20, false},
      {"size x", value_event(568, 2.5), &r::apod_size_x, nullptr, 2.5, false},
      {"size y", value_event(569, 3), &r::apod_size_y, nullptr, 3, false},
      {"P-V limit", value_event(573, 7), &r::mtf_pv_limit, nullptr, 7, true},
      {"frequency", value_event(574, 33), &r::mtf_frequency, nullptr, 33, true},
      {"P-V limit at 0 is refused", value_event(573, 0), &r::mtf_pv_limit, nullptr, 1000, true, true},
      {"negative divisions are refused", value_event(567, -4), &r::grid_divisions, nullptr, 17.03, true, true},
      // Past 32400 the lattice's half step rounds to nothing: the diagram could only fail.
      {"divisions the lattice cannot step are refused", value_event(567, 1e300), &r::grid_divisions, nullptr, 17.03,
       true, true},
      {"the finest divisions the lattice steps", value_event(567, 32400), &r::grid_divisions, nullptr, 32400, false},
      {"polychromatic off", event_of(cell_kind_activated, 570, 0), nullptr, &r::polychromatic, 0, false},
      {"apodisation on", event_of(cell_kind_activated, 571, 1), nullptr, &r::apod_kind, 1, false},
      {"display switch on", event_of(cell_kind_activated, 575, 1), nullptr, &r::sdsa, 1, true},
  };
  for (const edit_case& c : cases) {
    ASSERT_EQ(compute(17.03), 0);
    ASSERT_TRUE(valid(flag_spot_diagram_valid));
    cell_event_record e = c.event;
    EXPECT_EQ(spot_settings_sheet_callback(e), c.refused ? status_prepared : 0) << c.what;
    const double got = c.real ? spot_settings->*c.real : spot_settings->*c.byte;
    EXPECT_DOUBLE_EQ(got, c.expected) << c.what;
    EXPECT_EQ(valid(flag_spot_diagram_valid), c.stays_valid) << c.what;
  }
}

TEST_F(spot_sheets_test, cancel_puts_the_settings_back_and_a_normal_close_keeps_them) {
  for (const int sub_code : {-1, 0}) {
    set_analysis_defaults();
    cell_event_record opened = event_of(cell_kind_shown, 0);
    ASSERT_EQ(spot_settings_sheet_callback(opened), 0);
    EXPECT_TRUE(valid(57));
    cell_event_record divisions = value_event(567, 40);
    cell_event_record apodised = event_of(cell_kind_activated, 571, 1);
    spot_settings_sheet_callback(divisions);
    spot_settings_sheet_callback(apodised);
    cell_event_record closed = event_of(cell_kind_close, 0);
    closed.sub_code = sub_code;
    EXPECT_EQ(spot_settings_sheet_callback(closed), 0);
    EXPECT_FALSE(valid(57));
    EXPECT_DOUBLE_EQ(spot_settings->grid_divisions, sub_code == -1 ? 17.03 : 40) << sub_code;
    EXPECT_EQ(spot_settings->apod_kind, sub_code == -1 ? 0 : 1) << sub_code;
  }
}

TEST_F(spot_sheets_test, only_a_wavelength_the_lens_has_changes_the_object_point_sheet) {
  type({"WV 0.58756 0.48613"});
  struct wavelength_case {
    int typed;
    bool taken;
  };
  for (const wavelength_case c : {wavelength_case{0, false}, {3, false}, {-1, false}, {2, true}}) {
    current_wavelength = 0;
    ASSERT_EQ(compute(17.03), 0);
    ASSERT_TRUE(valid(flag_chief_ray_valid));
    cell_event_record e = event_of(cell_kind_value, 6);
    e.value_type = 1;
    e.value.i = c.typed;
    // One the lens lacks is refused in words.
    EXPECT_EQ(object_point_sheet_callback(e), c.taken ? 0 : status_prepared) << c.typed;
    EXPECT_EQ(current_wavelength, c.taken ? c.typed - 1 : 0) << c.typed;
    for (const int flag :
         {flag_chief_ray_valid, flag_spot_diagram_valid, flag_spot_results_valid, flag_spot_store_valid})
      if (c.taken) {
        EXPECT_FALSE(valid(flag)) << c.typed << " flag " << flag;
      }
    if (!c.taken) {
      EXPECT_TRUE(valid(flag_chief_ray_valid)) << c.typed;
    }
  }
  // Coordinates are taken as typed, out of range or not.
  ASSERT_EQ(compute(17.03), 0);
  cell_event_record fby = value_event(2, 1.5);
  EXPECT_EQ(object_point_sheet_callback(fby), 0);
  EXPECT_DOUBLE_EQ(ref_ray_settings[1], 1.5);
  EXPECT_FALSE(valid(flag_chief_ray_valid));
  // While the reference ray fixes its start the coordinates are locked: a typed one is
  // refused and the chief ray stays valid.
  ASSERT_EQ(compute(17.03), 0);
  ref_ray_start_mode = 1;
  cell_event_record fbx = value_event(3, 0.75);
  EXPECT_EQ(object_point_sheet_callback(fbx), 0);
  ref_ray_start_mode = 0;
  EXPECT_DOUBLE_EQ(ref_ray_settings[0], 0.0);
  EXPECT_TRUE(valid(flag_chief_ray_valid));
}

}  // namespace
