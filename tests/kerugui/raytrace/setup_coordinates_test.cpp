// Coordinate records and the ray-aiming checks of the setup.
#include "base/program_flags.h"
#include "setup_test_support.h"

#include "raytrace/ray_trace.h"

using setup_coordinates = setup_test;

namespace {

decentre_tilt_record* new_record() {
  return static_cast<decentre_tilt_record*>(std::calloc(1, sizeof(decentre_tilt_record)));
}

}  // namespace

TEST_F(setup_coordinates, negated_decentre_pickup) {
  reference_singlet();
  decentre_tilt_record* source = surf(1).coordinate_record = new_record();
  source->DCY = 1;
  source->TLA = 10;
  source->TOY = 0.5;
  source->TOZ = 2;
  decentre_tilt_record* target = surf(2).coordinate_record = new_record();
  target->ref_surface = 1;
  target->pickup_kind = -1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(target->DCY, -1);
  EXPECT_EQ(target->TLA, -10);
  EXPECT_EQ(target->TOY, 0.5);
  EXPECT_EQ(target->TOZ, 2);
  EXPECT_EQ(target->DT, -1);
  // A tilt about x alone: the rotation keeps the x axis.
  EXPECT_EQ(source->rotation_kind, 1);
  EXPECT_NEAR(source->rotation[4], std::cos(10 * degree), 1e-15);
  EXPECT_NEAR(std::fabs(source->rotation[5]), std::sin(10 * degree), 1e-15);
  EXPECT_EQ(source->rotation[0], 1);
  // The tilt-offset point stays where it was: shift = TO - R TO.
  EXPECT_EQ(source->tilt_offset_active, 1);
  const double* R = source->rotation;
  EXPECT_NEAR(source->tilt_offset_shift[1], 0.5 - (R[4] * 0.5 + R[7] * 2), 1e-15);
  EXPECT_NEAR(source->tilt_offset_shift[2], 2 - (R[5] * 0.5 + R[8] * 2), 1e-15);
  EXPECT_EQ(rotational_symmetry, 0);
  EXPECT_EQ(pupil_symmetry, 1);
  EXPECT_EQ(global_coords_valid, 0);
}

TEST_F(setup_coordinates, decentres_and_the_symmetry_flags) {
  struct decentre_case {
    double dcx, dcy, dcz;
    byte_t pupil, rotational;
  } cases[] = {
      {0, 0, 0.5, 1, 1},
      {0, 0.5, 0, 1, 0},
      {0.5, 0, 0, 0, 0},
  };
  for (const decentre_case& c : cases) {
    SCOPED_TRACE(c.dcx + 2 * c.dcy + 3 * c.dcz);
    reference_singlet();
    free_special_record(surf(2).coordinate_record);
    decentre_tilt_record* rec = surf(2).coordinate_record = new_record();
    rec->DCX = c.dcx;
    rec->DCY = c.dcy;
    rec->DCZ = c.dcz;
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_EQ(pupil_symmetry, c.pupil);
    EXPECT_EQ(rotational_symmetry, c.rotational);
    EXPECT_EQ(rec->DT, 1);
    EXPECT_DOUBLE_EQ(surf(2).vertex_z, 5 + c.dcz);
  }
}

TEST_F(setup_coordinates, own_return_undoes_a_tilt_then_decentre) {
  reference_singlet();
  decentre_tilt_record* c = surf(2).coordinate_record = new_record();
  c->DT = -1;
  c->DCY = 1;
  c->DCZ = 0.5;
  c->TLA = 30;
  decentre_tilt_record* ret = surf(2).return_record = new_record();
  ret->ref_surface = 2;
  ret->TOY = 3;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(ret->DT, 1);
  EXPECT_EQ(ret->rotation_kind, c->rotation_kind);
  const double* R = c->rotation;
  EXPECT_NEAR(ret->DCX, 0, 1e-15);
  EXPECT_NEAR(ret->DCY, R[4] * 1 + R[7] * 0.5, 1e-15);
  EXPECT_NEAR(ret->DCZ, R[5] * 1 + R[8] * 0.5, 1e-15);
  EXPECT_EQ(ret->TOY, 0);
  EXPECT_EQ(ret->tilt_offset_active, 0);
  // Turned by 30 degrees, the decentre keeps its length.
  EXPECT_NEAR(std::hypot(ret->DCY, ret->DCZ), std::hypot(1.0, 0.5), 1e-14);
  EXPECT_NE(ret->DCY, 1);
}

TEST_F(setup_coordinates, references_the_trace_does_not_pass) {
  reference_singlet();
  image_surface = 5;
  surf(2).thickness_kind = 0;
  surf(2).TH = 10;
  surf(2).SKP = 4;  // surface 3 is jumped over
  decentre_tilt_record* gc = surf(5).global_ref_record = new_record();
  gc->ref_surface = 3;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(boxes(), std::vector<int>{msg_reference_not_passed});
  gc->ref_surface = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_DOUBLE_EQ(surf(5).vertex_z, surf(1).vertex_z);
}

TEST_F(setup_coordinates, skip_links_that_cannot_be_followed) {
  reference_singlet();
  surf(2).SKP = 1;  // backwards
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).SKP, 0);
  surf(2).SKP = 9;  // past the image
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).SKP, 0);
  EXPECT_NEAR(surf(2).TH, 99.1596639, 5e-8);
}

TEST_F(setup_coordinates, aiming_modes) {
  reference_singlet();
  ray_aim_mode = 3;
  reference_surface = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(boxes(), std::vector<int>{msg_wide_angle_refused});
  EXPECT_EQ(ray_aim_mode, 1);
  EXPECT_EQ(wide_angle_mode, 0);

  ray_aim_mode = 2;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(1).ap_check, 2);
  ray_aim_mode = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(1).ap_check, 0);

  ray_aim_mode = 3;
  reference_surface = 2;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(wide_angle_mode, 1);
  EXPECT_EQ(ray_aim_mode, 3);
  EXPECT_EQ(aiming_model_valid, 1);  // the set-up ray built the aiming model
  EXPECT_EQ(aim_scale[2], 0);
  EXPECT_EQ(aim_scale[3], 0);
  surf(1).ROD = 1;  // not a plain lens in front of surface 2
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(boxes(), std::vector<int>{msg_wide_angle_refused});
  EXPECT_EQ(ray_aim_mode, 1);

  ray_aim_mode = 4;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(extended_aperture_mode, 1);
  EXPECT_TRUE(flag(flag_extended_aperture));
}
