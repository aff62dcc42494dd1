// Curvature and thickness pickups and solves: their values, their refusals, and the
// removal of a solve that cannot be met.
#include "setup_test_support.h"

#include "lens/medium_indices.h"

using setup_solves = setup_test;

TEST_F(setup_solves, curvature_pickups_copy_the_source_shape) {
  struct pickup_case {
    byte_t kind;
    double value, factor, expected;
  } cases[] = {
      {2, 0.0, 1.0, -0.01},  // PK CVM
      {2, 0.002, 2.0, -0.016},
      {1, 0.0, 1.0, 0.01},  // PK CV
      {1, 0.002, 2.0, 0.024},
  };
  for (const pickup_case& c : cases) {
    SCOPED_TRACE(c.expected);
    reference_singlet();
    surf(2).curvature_kind = c.kind;
    surf(2).curvature_source = 1;
    surf(2).curvature_value = c.value;
    surf(2).curvature_factor = c.factor;
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_NEAR(surf(2).CV, c.expected, 1e-17);
    EXPECT_EQ(surf(2).curvature_kind, c.kind);
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(setup_solves, negated_pickup_of_an_asphere_and_a_toric_surface) {
  reference_singlet();
  surf(1).CC = -1;
  surf(1).toric_axis = 1;
  surf(1).CVX = 0.02;
  asphere_record* a = surf(1).asphere_record = alloc_asphere_record(4, 4);
  ASSERT_NE(a, nullptr);
  a->asphere_kind = asphere_standard;
  for (int k = 0; k < 4; ++k) a->nominal[k] = 1e-6 * (k + 1);
  a->changed = 1;
  surf(2).curvature_kind = 2;
  surf(2).curvature_source = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).CC, -1);
  EXPECT_EQ(surf(2).CVX, -0.02);
  EXPECT_EQ(surf(2).toric_axis, 1);
  ASSERT_NE(surf(2).asphere_record, nullptr);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(surf(2).asphere_record->nominal[k], -1e-6 * (k + 1));
    EXPECT_EQ(surf(2).asphere_record->working[k], -1e-6 * (k + 1));
  }
  EXPECT_EQ(surf(2).surface_type, 6);  // the asphere on a toric base is a toroid
}

TEST_F(setup_solves, curvature_solves_meet_their_targets) {
  // PU on the last surface: a final slope of -0.1 makes a focal length of exactly 100.
  reference_singlet();
  surf(2).curvature_kind = 3;
  surf(2).curvature_value = -0.1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(2).axial_slope, -0.1, 1e-15);
  EXPECT_NEAR(-ebr_setting / image_axial_slope, 100, 1e-10);
  EXPECT_NEAR(surf(2).TH, surf(2).axial_height / 0.1, 1e-10);

  // PI 0: the axial ray meets the surface at normal incidence (CV = -u / y).
  reference_singlet();
  surf(2).curvature_kind = 8;
  surf(2).curvature_value = 0;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(2).CV, -surf(1).axial_slope / surf(2).axial_height, 1e-17);
}

TEST_F(setup_solves, impossible_solves_are_reported_once_and_removed) {
  struct failing_case {
    const char* what;
    void (*prepare)();
    int surface;
    int message;
    bool curvature;
  } cases[] = {
      {"PU between equal media", [] { surf(3).curvature_kind = 3; }, 3, msg_zero_denominator, true},
      {"PUC in front of the stop",
       [] {
         image_surface = 4;
         surf(2).thickness_kind = 0;
         surf(2).TH = 10;
         surf(3).TH = 10;
         stop_surface = 3;
         surf(2).curvature_kind = 4;
         surf(2).curvature_value = 0.01;
       },
       2, msg_chief_solve_before_stop, true},
      {"PUC with an image-height field",
       [] {
         field_spec = 2;
         surf(2).curvature_kind = 4;
         surf(2).curvature_value = 0.01;
       },
       2, msg_chief_solve_image_field, true},
      {"PU with an image-space aperture",
       [] {
         aperture_spec = 4;
         surf(2).curvature_kind = 3;
       },
       2, msg_axial_solve_image_aperture, true},
      {"PY before the last surface with an f-number aperture",
       [] {
         aperture_spec = 4;
         f_number = 5;
         surf(1).thickness_kind = 5;
       },
       1, msg_py_image_aperture, false},
      {"PYC with zero chief slope",
       [] {
         field_angle = 0;
         surf(2).thickness_kind = 6;
       },
       2, msg_zero_slope, false},
      // Without power the axial ray keeps the far object's slope of 1e-19: it has no focus,
      // not one at 1e20.
      {"PY behind a lens without power", [] { surf(1).CV = surf(2).CV = 0; }, 2, msg_zero_slope, false},
      {"PY behind a Keplerian telescope",
       [] {
         image_surface = 5;
         surf(1).CV = 0.01;  // two plano-convex lenses of 200 focal length, 400 apart
         surf(1).TH = 0;
         surf(2).CV = 0;
         surf(2).thickness_kind = 0;
         surf(2).TH = 400;
         surf(3).CV = 0.01;
         surf(3).TH = 0;
         set_glass(3, "N15");
         set_air(4);
         surf(4).CV = 0;
         surf(4).thickness_kind = 5;
         surf(4).thickness_value = 0;
       },
       4, msg_zero_slope, false},
      {"ET before a curvature solve of the next surface",
       [] {
         surf(1).thickness_kind = 9;
         surf(1).edge_thickness = 2;
         surf(2).curvature_kind = 3;
         surf(2).curvature_value = -0.1;
       },
       1, msg_et_dependent_curvature, false},
      {"ET with no edge height on a solved aperture in front of the stop",
       [] {
         stop_surface = 2;
         surf(1).thickness_kind = 9;
       },
       1, msg_et_aperture_not_final, false},
      // Past 1e20 the saved lens would not read back.
      {"TH pickup past the largest thickness",
       [] {
         surf(2).thickness_kind = 1;
         surf(2).thickness_source = 1;
         surf(2).thickness_value = 1e30;
       },
       2, msg_thickness_result_beyond, false},
      {"PY whose height needs a thickness past the largest",
       [] {
         surf(2).thickness_kind = 5;
         surf(2).thickness_value = 1e25;
       },
       2, msg_thickness_result_beyond, false},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.what);
    reference_singlet();
    c.prepare();
    surface_record& rec = surf(c.surface);
    const double cv = rec.CV, th = rec.TH;
    boxes();
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_EQ(boxes(), std::vector<int>{c.message});
    EXPECT_EQ(rec.CV, cv);
    if (!c.curvature) {
      EXPECT_EQ(rec.thickness_kind, 0);
      EXPECT_EQ(rec.TH, th);
      EXPECT_EQ(rec.thickness_factor, 1);
    } else {
      EXPECT_EQ(rec.curvature_kind, 0);
      EXPECT_EQ(rec.curvature_factor, 1);
      EXPECT_EQ(rec.curvature_value, 0);
    }
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(setup_solves, a_lens_without_focus_has_no_f_number) {
  reference_singlet();
  surf(1).CV = surf(2).CV = 0;
  surf(2).thickness_kind = 0;
  surf(2).TH = 50;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(f_number, 1e40);
}

TEST_F(setup_solves, solves_rest_outside_the_first_configuration) {
  reference_singlet();
  surf(2).thickness_kind = 0;
  surf(2).TH = 80;
  surf(2).curvature_kind = 3;
  surf(2).curvature_value = -0.1;
  current_configuration = 2;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).curvature_kind, 3);
  EXPECT_EQ(surf(2).CV, -0.01);
  cond_cslv = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(2).axial_slope, -0.1, 1e-15);
}

TEST_F(setup_solves, image_space_aperture_allows_py_on_the_last_surface) {
  reference_singlet();
  aperture_spec = 4;
  f_number = 4;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(surf(2).thickness_kind, 5);
  EXPECT_NEAR(surf(3).axial_height, 0, 1e-12);
}

TEST_F(setup_solves, edge_thickness_from_the_sags_at_the_rim) {
  reference_singlet();
  surf(1).aperture_kind = 1;
  surf(1).AP = 8;
  surf(1).thickness_kind = 9;
  surf(1).edge_thickness = 2;
  ASSERT_EQ(lens_setup(), 0);
  const double sag = 100 - std::sqrt(100.0 * 100.0 - 64.0);
  EXPECT_NEAR(surf(1).TH, 2 + 2 * sag, 1e-12);

  // An edge height given explicitly is used in place of the aperture.
  surf(1).thickness_value = 6;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(1).TH, 2 + 2 * (100 - std::sqrt(100.0 * 100.0 - 36.0)), 1e-12);
}

TEST_F(setup_solves, thickness_pickups_follow_their_sources) {
  image_surface = 5;
  stop_surface = 1;
  surf(0).TH = 1e20;
  surf(1).CV = 0.01;
  surf(1).TH = 5;
  surf(2).TH = 3;
  surf(3).thickness_kind = 1;  // PK TH from 1, plus 1, times 2
  surf(3).thickness_source = 1;
  surf(3).thickness_value = 1;
  surf(3).thickness_factor = 2;
  surf(4).thickness_kind = 4;  // PK LNM: 10 - (z(3) - z(1))
  surf(4).thickness_source = 1;
  surf(4).thickness_source2 = 3;
  surf(4).thickness_value = 10;
  set_glass(1, "N15");
  ebr_setting = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_DOUBLE_EQ(surf(3).TH, 12);
  EXPECT_DOUBLE_EQ(surf(4).TH, 2);
  EXPECT_DOUBLE_EQ(surf(5).vertex_z, 5 + 3 + 12 + 2);
}
