// Shape classes, spline tables, special apertures and the symmetry flags.
#include "setup_test_support.h"

using setup_special_data = setup_test;

TEST_F(setup_special_data, spline_of_a_linear_slope_is_the_parabola) {
  // Slope c r integrates to the sag c r^2 / 2, the paraboloid of vertex curvature c.
  table_data_record* t = clone_table_data(5);
  ASSERT_NE(t, nullptr);
  const double c = 0.02;
  for (int i = 0; i < 5; ++i) {
    t->abscissae[i] = 2.0 * i;
    t->slopes[i] = c * 2.0 * i;
  }
  t->point_count = 5;
  t->curvatures[0] = c;
  ASSERT_EQ(table_data_check(*t), 0);
  ASSERT_EQ(table_data_build(*t), 0);
  EXPECT_EQ(t->table_changed, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(t->curvatures[i], c, 1e-15);
    EXPECT_NEAR(t->sags[i], c * 4.0 * i * i / 2, 1e-14);
  }
  t->abscissae[3] = t->abscissae[2];
  EXPECT_EQ(table_data_check(*t), msg_table_not_increasing);
  EXPECT_EQ(table_data_build(*t), msg_table_not_increasing);
  free_special_record(t);
}

TEST_F(setup_special_data, tables_in_the_setup) {
  reference_singlet();
  // One point: degenerate, used as it is, no message; the class is that of the sphere.
  table_data_record* single = surf(1).table_data = clone_table_data(1);
  single->point_count = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(surf(1).surface_type, 1);
  EXPECT_EQ(differentials_allowed, 0);
  free_special_record(single);

  // A table built for another vertex curvature is rebuilt from CV even when unchanged.
  table_data_record* t = surf(1).table_data = clone_table_data(3);
  for (int i = 0; i < 3; ++i) {
    t->abscissae[i] = i;
    t->slopes[i] = 0.01 * i;
  }
  t->point_count = 3;
  t->table_changed = 0;
  t->curvatures[0] = 0.5;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(t->curvatures[0], 0.01);
  EXPECT_NEAR(t->sags[2], 0.02, 1e-15);
  EXPECT_EQ(surf(1).surface_type, 9);

  // Abscissae that do not increase: the table stays, the message comes once at the
  // surface's thickness step, which loses its solve.
  surf(2).table_data = surf(1).table_data;
  surf(1).table_data = nullptr;
  t->abscissae[2] = 0.5;
  t->abscissae[1] = 0.5;
  t->abscissae[0] = 1.0;
  const double th = surf(2).TH;
  boxes();
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(boxes(), std::vector<int>{msg_table_not_increasing});
  EXPECT_EQ(surf(2).thickness_kind, 0);
  EXPECT_EQ(surf(2).TH, th);
}

TEST_F(setup_special_data, a_negated_curvature_pickup_copies_its_source_spline) {
  table_data_record* blank = clone_table_data(9);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->point_count, 10);
  EXPECT_EQ(blank->table_kind, 14);
  EXPECT_EQ(blank->table_changed, 1);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(blank->abscissae[i] + blank->slopes[i] + blank->curvatures[i] + blank->sags[i], 0.0);
  free_special_record(blank);

  // Surface 2 takes surface 1's profile negated: its slopes are the mirror image, so its
  // sags are those of the paraboloid of curvature -0.01 (z = -0.005 r^2).
  reference_singlet();
  table_data_record* t = surf(1).table_data = clone_table_data(3);
  for (int i = 0; i < 4; ++i) {
    t->abscissae[i] = 2.0 * i;
    t->slopes[i] = 0.01 * 2.0 * i;
  }
  surf(2).curvature_kind = 2;
  surf(2).curvature_source = 1;
  surf(2).curvature_value = 0;
  surf(2).curvature_factor = 1;
  ASSERT_EQ(lens_setup(), 0);
  const table_data_record* copy = surf(2).table_data;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, t);
  EXPECT_EQ(copy->point_count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(copy->abscissae[i], 2.0 * i);
    EXPECT_NEAR(copy->sags[i], -0.005 * 4.0 * i * i, 1e-14);
  }
}

TEST_F(setup_special_data, asphere_kinds_and_symmetry) {
  struct kind_case {
    int kind;
    short type;
    byte_t rotational, pupil;
  } cases[] = {
      {asphere_standard, 5, 1, 1},   {asphere_asymmetric_general, 5, 0, 0}, {asphere_biconic, 8, 0, 1},
      {asphere_anamorphic, 8, 0, 1}, {asphere_symmetric_cone, 8, 1, 1},     {asphere_asymmetric_cone, 8, 0, 1},
      {asphere_special, 8, 0, 0},
  };
  for (const kind_case& c : cases) {
    SCOPED_TRACE(c.kind);
    reference_singlet();
    free_special_record(surf(1).asphere_record);
    asphere_record* a = surf(1).asphere_record = alloc_asphere_record(2, 2);
    a->asphere_kind = static_cast<byte_t>(c.kind);
    a->nominal[0] = 1e-7;
    a->changed = 1;
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_EQ(surf(1).surface_type, c.type);
    EXPECT_EQ(rotational_symmetry, c.rotational);
    EXPECT_EQ(pupil_symmetry, c.pupil);
    EXPECT_EQ(differentials_allowed, 0);
    EXPECT_EQ(a->changed, 0);
  }
}

TEST_F(setup_special_data, special_aperture_pickups_and_orientation) {
  reference_singlet();
  special_aperture source[2] = {};
  source[0].sa_kind = 3;  // triangle, anticlockwise
  source[0].sa_x[1] = 1;
  source[0].sa_y[2] = 1;
  source[1].sa_kind = 2;
  source[1].sa_y[0] = 1;
  source[1].sa_y[1] = 1;
  surf(1).special_apertures = source;
  surf(1).special_aperture_count = 2;
  special_aperture target[2] = {};
  target[0].sa_source = 1;
  target[0].sa_source_index = 0;
  target[1].sa_source = 1;
  target[1].sa_source_index = 5;  // not in the source: dropped for good
  surf(2).special_apertures = target;
  surf(2).special_aperture_count = 2;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(target[0].sa_kind, 3);
  EXPECT_EQ(target[0].sa_x[1], 1);
  EXPECT_EQ(target[0].sa_turn, 1);
  EXPECT_EQ(target[1].sa_source, 0);
  EXPECT_EQ(target[1].sa_source_index, -1);
  EXPECT_EQ(rotational_symmetry, 0);
  EXPECT_EQ(pupil_symmetry, 0);  // the offset rectangle of surface 1
  surf(1).special_apertures = surf(2).special_apertures = nullptr;
  surf(1).special_aperture_count = surf(2).special_aperture_count = 0;
}

TEST_F(setup_special_data, toric_and_cylinder_classes) {
  reference_singlet();
  surf(1).toric_axis = 1;
  surf(1).CVX = 0;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(1).surface_type, 3);
  EXPECT_EQ(rotational_symmetry, 0);
  EXPECT_EQ(pupil_symmetry, 1);
  surf(1).CVX = 0.02;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(1).surface_type, 6);
  EXPECT_EQ(differentials_allowed, 0);
}
