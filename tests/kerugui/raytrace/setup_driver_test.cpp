// The order and the exits of the lens setup: suspension, nested calls, the stop without
// axial height, failed indices, and the marks the setup leaves for the rest of the program.
#include "base/program_flags.h"
#include "setup_test_support.h"
#include "ccl/ccl_flags.h"

using setup_driver = setup_test;

TEST_F(setup_driver, suspended_setup_changes_nothing) {
  reference_singlet();
  ccl_flag_set(flag_setup_suspended);
  const double th = surf(2).TH;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).TH, th);
  EXPECT_EQ(indices_changed, 1);
  ccl_flag_clear(flag_setup_suspended);
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NE(surf(2).TH, th);
}

TEST_F(setup_driver, nested_call_refreshes_special_data_only) {
  reference_singlet();
  ASSERT_EQ(lens_setup(), 0);
  const double th = surf(2).TH, gih = gaussian_image_height;
  asphere_record* a = surf(2).asphere_record = alloc_asphere_record(2, 2);
  a->asphere_kind = asphere_standard;
  a->nominal[0] = 1e-6;
  a->changed = 1;
  surf(1).CV = 0.02;
  ccl_flag_set(flag_full_setup_running);
  setup_surface = 0;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(a->changed, 0);  // surface 2 = setup_surface + 2 refreshed
  EXPECT_EQ(a->working[0], 1e-6);
  EXPECT_EQ(surf(2).TH, th);  // no paraxial work
  EXPECT_EQ(gaussian_image_height, gih);
  EXPECT_TRUE(flag(flag_full_setup_running));
  ccl_flag_clear(flag_full_setup_running);
}

TEST_F(setup_driver, zero_axial_height_at_the_stop) {
  reference_singlet();
  ebr_setting = 0;
  surf(2).TH = 42;
  ASSERT_EQ(lens_setup(), msg_setup_failed);
  EXPECT_EQ(setup_surface, 1);
  EXPECT_FALSE(flag(flag_full_setup_running));
  EXPECT_EQ(surf(2).TH, 42);  // surfaces after the stop untouched
  ebr_setting = 10;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(2).TH, 99.1596639, 5e-8);
}

TEST_F(setup_driver, unresolved_medium_stops_the_setup_with_its_status) {
  reference_singlet();
  ASSERT_EQ(lens_setup(), 0);
  const double th = surf(2).TH;
  set_glass(1, "NOSUCH");
  surf(1).CV = 0.02;
  const int status = lens_setup();
  EXPECT_NE(status, 0);
  EXPECT_EQ(setup_surface, 1);
  EXPECT_FALSE(flag(flag_full_setup_running));
  EXPECT_EQ(indices_changed, 1);  // the indices are still due
  EXPECT_EQ(surf(2).TH, th);      // nothing solved with missing indices
  EXPECT_EQ(surf(1).index_after, nullptr);
  set_glass(1, "N15");
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(indices_changed, 0);
  EXPECT_NE(surf(2).TH, th);
}

TEST_F(setup_driver, marks_left_for_the_program) {
  reference_singlet();
  // By number, as the drawing and spot code elsewhere in the program see them: the lens
  // drawing marks itself with 49, and 48 outlives a setup.
  EXPECT_EQ(flag_lens_drawing_valid, 49);
  for (int f : {45, 46, 47, 48, 49, 77}) ccl_flag_set(f);
  cond_sasd = 0.5;
  global_coords_valid = 1;
  aiming_model_valid = 1;
  ASSERT_EQ(lens_setup(), 0);
  for (int f : {45, 46, 47, 49, 77}) EXPECT_FALSE(flag(f)) << f;
  EXPECT_TRUE(flag(flag_spot_store_valid));
  EXPECT_TRUE(flag(flag_apodisation_on));
  EXPECT_TRUE(flag(flag_lens_has_element));
  EXPECT_EQ(global_coords_valid, 0);
  EXPECT_EQ(aiming_model_valid, 0);
  EXPECT_EQ(tolerance_tables_stale, 1);
  EXPECT_EQ(surf(1).air_flag, 0);
  EXPECT_EQ(surf(2).air_flag, 1);
  cond_sasd = 0;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_FALSE(flag(flag_apodisation_on));
}

TEST_F(setup_driver, optimization_variables_mark_their_surfaces) {
  reference_singlet();
  variable_record vars[3] = {};
  const int kinds[3][3] = {{1, 1, 0}, {3, 2, 1}, {5, 1, 2}};  // the third: another configuration, ignored
  for (int i = 0; i < 3; ++i) {
    vars[i].type = kinds[i][0];
    vars[i].surface = kinds[i][1];
    vars[i].configuration = kinds[i][2];
  }
  variables = vars;
  last_variable_index = 2;
  surf(1).curvature_kind = 7;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(1).curvature_variable, 1);
  EXPECT_EQ(surf(1).curvature_kind, 0);
  EXPECT_EQ(surf(2).thickness_variable, 1);
  EXPECT_EQ(surf(1).variable_bits, 0);
  variables = nullptr;
  last_variable_index = -1;
}

TEST_F(setup_driver, stop_on_the_image_surface) {
  reference_singlet();
  stop_surface = 3;
  reference_surface = 3;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(stop_surface, 1);
  EXPECT_EQ(reference_surface, 1);

  image_surface = 1;
  stop_surface = 1;
  surf(1).TH = 7;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_FALSE(flag(flag_full_setup_running));
  EXPECT_EQ(surf(1).TH, 7);
}
