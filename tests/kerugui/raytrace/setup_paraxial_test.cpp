// The paraxial set-up trace against thick-lens optics worked by hand.
#include "base/program_flags.h"
#include "base/status_codes.h"
#include "setup_test_support.h"
#include "../recording_sink.h"

namespace {

// Thick lens in air: focal length and back focal distance.
struct thick_lens {
  double f, bfl;
};
thick_lens thick(double n, double c1, double c2, double t) {
  const double p1 = (n - 1) * c1, p2 = (1 - n) * c2;
  const double p = p1 + p2 - t / n * p1 * p2;
  return {1 / p, (1 - t * p1 / n) / p};
}

}  // namespace

using paraxial_setup = setup_test;

TEST_F(paraxial_setup, reference_singlet_focus_pupils_and_image_height) {
  reference_singlet();
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_TRUE(boxes().empty());

  EXPECT_NEAR(surf(1).index_after[0], 1.5, 1e-15);
  EXPECT_NEAR(surf(2).TH, 99.1596639, 5e-8);
  EXPECT_NEAR(surf(2).TH, thick(1.5, 0.01, -0.01, 5).bfl, 1e-9);
  EXPECT_NEAR(f_number, 5.0420168, 5e-8);
  EXPECT_NEAR(image_na, 0.5 / 5.0420168, 1e-8);
  EXPECT_NEAR(image_axial_slope, -10 / thick(1.5, 0.01, -0.01, 5).f, 1e-12);
  EXPECT_NEAR(exit_pupil_distance, -3.3898305, 5e-8);
  // The stop imaged by the second surface alone: magnification n l' / (n' l).
  EXPECT_NEAR(exit_pupil_radius, 10 * 1.5 * 3.3898305 / 5, 1e-6);
  EXPECT_NEAR(gaussian_image_height, 8.8223862, 5e-8);
  EXPECT_NEAR(gaussian_image_height, thick(1.5, 0.01, -0.01, 5).f * std::tan(5 * degree), 1e-9);

  // Stop on surface 1: the entrance pupil is there, with the beam's radius.
  EXPECT_NEAR(entrance_pupil_distance, 0, 1e-12);
  EXPECT_NEAR(entrance_pupil_radius, 10, 1e-9);
  EXPECT_NEAR(entrance_beam_radius, 10, 0);
  EXPECT_NEAR(object_height, -std::tan(5 * degree) * 1e20, 1e8);

  // Surface by surface: heights, slopes, vertices, solved apertures.
  EXPECT_DOUBLE_EQ(surf(1).axial_height, 10);
  EXPECT_NEAR(surf(1).axial_slope, -10 * 0.01 * (1 - 1 / 1.5), 1e-15);
  EXPECT_NEAR(surf(2).axial_height, 10 - 5 * 10 * 0.01 / 3, 1e-12);
  EXPECT_NEAR(surf(3).axial_height, 0, 1e-12);
  EXPECT_NEAR(surf(1).chief_height, 0, 1e-15);
  EXPECT_NEAR(surf(3).chief_height, gaussian_image_height, 1e-12);
  EXPECT_DOUBLE_EQ(surf(0).vertex_z, -1e20);
  EXPECT_DOUBLE_EQ(surf(1).vertex_z, 0);
  EXPECT_DOUBLE_EQ(surf(2).vertex_z, 5);
  EXPECT_NEAR(surf(3).vertex_z, 5 + 99.1596639, 5e-8);
  EXPECT_NEAR(surf(1).AP, 10, 1e-12);
  EXPECT_NEAR(surf(3).AP, gaussian_image_height, 1e-9);
  EXPECT_EQ(mirror_parity, 0);
  EXPECT_EQ(surf(1).surface_type, 1);
  EXPECT_EQ(surf(3).surface_type, 0);
  EXPECT_EQ(pupil_symmetry, 1);
  EXPECT_EQ(rotational_symmetry, 1);
  EXPECT_NEAR(axial_ray_height, 0, 1e-12);
  EXPECT_NEAR(field_slope, surf(2).chief_slope, 0);

  // A second setup of an unchanged lens changes nothing.
  const double th = surf(2).TH, ep = exit_pupil_distance, gih = gaussian_image_height;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(surf(2).TH, th);
  EXPECT_EQ(exit_pupil_distance, ep);
  EXPECT_EQ(gaussian_image_height, gih);
}

TEST_F(paraxial_setup, stop_behind_the_lens_needs_the_second_pass) {
  reference_singlet();
  stop_surface = 2;
  ASSERT_EQ(lens_setup(), 0);
  // The entrance pupil is surface 2 seen through surface 1: the mirror image of the exit
  // pupil of the reference singlet.
  EXPECT_NEAR(entrance_pupil_distance, 3.3898305, 5e-8);
  EXPECT_NEAR(surf(2).chief_height, 0, 1e-12);
  const double chief_at_1 = -3.3898305 * std::tan(5 * degree);
  EXPECT_NEAR(chief_ray_entry_height, chief_at_1, 1e-7);
  EXPECT_NEAR(surf(1).chief_height, chief_at_1, 1e-7);
  // The solved aperture in front of the stop is sized with the final chief ray.
  EXPECT_NEAR(surf(1).AP, 10 + std::fabs(chief_at_1), 1e-7);
  EXPECT_NEAR(exit_pupil_distance, 0, 1e-9);
}

TEST_F(paraxial_setup, image_space_apertures_rescale_the_beam) {
  const double f = thick(1.5, 0.01, -0.01, 5).f;
  struct aperture_case {
    byte_t spec;
    double value;
    double beam;
  } cases[] = {
      {4, 5.0, f / 10},       // f-number 5
      {3, 0.125, f * 0.125},  // numerical aperture, object at infinity
      {2, -0.08, f * 0.08},   // image-space slope
  };
  for (const aperture_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.spec));
    reference_singlet();
    surf(2).thickness_kind = 0;
    surf(2).TH = thick(1.5, 0.01, -0.01, 5).bfl;
    aperture_spec = c.spec;
    if (c.spec == 4) f_number = c.value;
    if (c.spec == 3) image_na = c.value;
    if (c.spec == 2) image_axial_slope = c.value;
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_NEAR(entrance_beam_radius, c.beam, 1e-9);
    EXPECT_NEAR(ebr_setting, c.beam, 1e-9);
    EXPECT_NEAR(surf(1).axial_height, c.beam, 1e-9);
    EXPECT_NEAR(image_axial_slope, -c.beam / f, 1e-12);
    EXPECT_NEAR(f_number, f / (2 * c.beam), 1e-9);
    EXPECT_NEAR(image_na, c.beam / f, 1e-12);
  }
}

TEST_F(paraxial_setup, image_height_field_sets_the_angle) {
  reference_singlet();
  field_spec = 2;
  gaussian_image_height = 5;
  ASSERT_EQ(lens_setup(), 0);
  const double f = thick(1.5, 0.01, -0.01, 5).f;
  EXPECT_NEAR(std::tan(field_angle), 5 / f, 1e-12);
  EXPECT_NEAR(surf(3).chief_height, 5, 1e-9);
  EXPECT_DOUBLE_EQ(gaussian_image_height, 5);
}

TEST_F(paraxial_setup, finite_object_conjugates_and_telecentric_start) {
  reference_singlet();
  const double f = thick(1.5, 0.01, -0.01, 5).f;
  surf(0).TH = 300;
  field_spec = 0;
  object_height = 2;
  ASSERT_EQ(lens_setup(), 0);
  // Object at 300 from the first principal plane region: the image follows 1/f law
  // through the principal planes of the thick lens.
  const double p1 = 0.5 * 0.01, p2 = 0.5 * 0.01;
  const double h1 = f * (5 / 1.5) * p2;   // first principal plane behind surface 1
  const double h2 = -f * (5 / 1.5) * p1;  // second principal plane from surface 2
  const double s_obj = 300 + h1;
  const double s_img = 1 / (1 / f - 1 / s_obj);
  EXPECT_NEAR(surf(2).TH, s_img + h2, 1e-8);
  EXPECT_NEAR(gaussian_image_height, -2 * s_img / s_obj, 1e-9);

  ray_aim_mode = 5;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(telecentric_mode, 1);
  EXPECT_DOUBLE_EQ(surf(0).chief_slope, 0);
  EXPECT_DOUBLE_EQ(chief_ray_entry_height, 2);
  EXPECT_DOUBLE_EQ(entrance_pupil_distance, 1e20);
}

TEST_F(paraxial_setup, object_na_at_the_object_index_is_reported_and_kept) {
  reference_singlet();
  surf(0).TH = 200;
  aperture_spec = 1;
  object_na = 1.0;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(boxes(), std::vector<int>{msg_object_na_bound});
  EXPECT_DOUBLE_EQ(object_na, 1.0);
  const double u0 = 0.05 / std::sqrt(1 - 0.0025);
  EXPECT_NEAR(surf(0).axial_slope, u0, 1e-15);
  EXPECT_NEAR(ebr_setting, 200 * u0, 1e-12);

  surf(0).TH = -200;  // a virtual object: the slope takes the sign of the distance
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(0).axial_slope, -u0, 1e-15);
}

TEST_F(paraxial_setup, zero_object_thickness_is_reported_not_rewritten) {
  reference_singlet();
  surf(0).TH = 0;
  field_spec = 0;
  object_height = 1e-21;
  recorded_output.clear();
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NE(recorded_output.find("object thickness is 0"), std::string::npos);
  EXPECT_EQ(surf(0).TH, 0);
  EXPECT_DOUBLE_EQ(surf(0).vertex_z, -1e-20);
}

TEST_F(paraxial_setup, mirror_toggles_parity_and_focuses_at_half_radius) {
  image_surface = 2;
  stop_surface = 1;
  surf(0).TH = 1e20;
  surf(1).CV = -0.01;  // concave mirror of radius 100
  surf(1).medium_kind = medium_reflect;
  surf(1).thickness_kind = 5;
  indices_changed = 1;
  ebr_setting = 5;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(mirror_parity, 1);
  EXPECT_NEAR(surf(1).TH, -50, 1e-10);
  EXPECT_NEAR(surf(2).axial_height, 0, 1e-12);
  EXPECT_FALSE(flag(flag_lens_has_element));
}

TEST_F(paraxial_setup, quarter_pitch_gradient_rod_focuses_at_its_end) {
  // n(r) = n0 + g r^2 with g < 0 bends a ray with period 2 pi / alpha, alpha = sqrt(2 |g| / n0):
  // a parallel ray crosses the axis after a quarter of it.
  image_surface = 3;
  stop_surface = 1;
  surf(0).TH = 1e20;
  set_glass(1, "N15");
  double radial[4] = {-0.005, -0.005, -0.005, -0.005};
  grin_record rod{};
  rod.kind = 1;
  rod.coefficients[0] = radial;
  surf(1).grin_record = &rod;
  const double alpha = std::sqrt(2 * 0.005 / 1.5);
  surf(1).TH = std::acos(-1.0) / 2 / alpha;
  ebr_setting = 1;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_NEAR(surf(2).axial_height, 0, 1e-12);
  // Leaving the rod the ray's slope is -alpha y0 inside, times n0 outside.
  EXPECT_NEAR(surf(2).axial_slope, -alpha * 1.5, 1e-12);
  EXPECT_EQ(differentials_allowed, 0);
  surf(1).grin_record = nullptr;
}

TEST_F(paraxial_setup, phase_surface_power_turns_with_each_reflection) {
  // A flat phase surface of power 0.01 focuses a parallel beam at 100; behind a mirror the
  // light runs the other way, and the focus lies 100 back along it.
  for (const bool behind_mirror : {false, true}) {
    SCOPED_TRACE(behind_mirror);
    free_records();
    reset_new_lens_data();
    image_surface = 3;
    stop_surface = 1;
    surf(0).TH = 1e20;
    ebr_setting = 2;
    if (behind_mirror) {
      surf(1).medium_kind = medium_reflect;
      surf(1).TH = -10;
    } else {
      surf(1).TH = 10;
    }
    indices_changed = 1;
    diffractive_record* d = surf(2).diffractive_record = alloc_diffractive_record(2, 2, "PHASE");
    d->doe_kind = 0;
    d->nominal[1] = -0.005;
    d->changed = 1;
    d->DWV = wavelength_table[0].wavelength;
    surf(2).DOR = 1;
    surf(2).thickness_kind = 5;
    ASSERT_EQ(lens_setup(), 0);
    EXPECT_EQ(d->working[1], -0.005);
    EXPECT_NEAR(surf(2).TH, behind_mirror ? -100 : 100, 1e-9);
    EXPECT_EQ(mirror_parity, behind_mirror ? 1 : 0);
    EXPECT_EQ(differentials_allowed, 0);
  }
}

TEST_F(paraxial_setup, mirror_member_of_a_group_does_not_turn_a_later_phase_power) {
  // The paraxial rays pass a non-sequential group from its first surface to its last; a
  // mirror among its members is not on their path, so the flat phase surface after the
  // group of power 0.01 still focuses the parallel beam 100 behind it.
  image_surface = 5;
  stop_surface = 1;
  surf(0).TH = 1e20;
  ebr_setting = 2;
  for (int s = 1; s <= 3; ++s) surf(s).group_kind = 1;
  surf(1).group_role = 1;
  surf(2).group_role = 2;
  surf(3).group_role = 3;
  surf(1).TH = 10;
  surf(2).medium_kind = medium_reflect;
  surf(3).TH = 10;
  indices_changed = 1;
  diffractive_record* d = surf(4).diffractive_record = alloc_diffractive_record(2, 2, "PHASE");
  d->doe_kind = 0;
  d->nominal[1] = -0.005;
  d->changed = 1;
  d->DWV = wavelength_table[0].wavelength;
  surf(4).DOR = 1;
  surf(4).thickness_kind = 5;
  ASSERT_EQ(lens_setup(), 0);
  EXPECT_EQ(mirror_parity, 0);
  EXPECT_NEAR(surf(4).TH, 100, 1e-9);
}

TEST_F(paraxial_setup, mirror_inside_an_axial_gradient_returns_the_ray_it_received) {
  // A flat slab whose index grows along the axis, n(z) = 1.5 + 0.01 z + 0.001 z^2, silvered
  // at its back. With no radial term n u is kept along the path, so the ray leaves the
  // front face with its slope reversed, having climbed u0 times the integral of dz / n(z)
  // (here by Simpson's rule) on the way in and again on the way out.
  image_surface = 4;
  stop_surface = 1;
  surf(0).TH = 100;
  ebr_setting = 5;
  set_glass(1, "N15");
  double none[4] = {0, 0, 0, 0};
  double linear[4] = {0.01, 0.01, 0.01, 0.01};
  double quadratic[4] = {0.001, 0.001, 0.001, 0.001};
  grin_record slab{};
  slab.kind = 1;
  slab.coefficients[0] = none;
  slab.coefficients[4] = linear;
  slab.coefficients[5] = quadratic;
  surf(1).grin_record = &slab;
  surf(1).TH = 10;
  surf(2).medium_kind = medium_reflect;
  surf(2).TH = -10;
  surf(3).TH = -20;
  indices_changed = 1;
  ASSERT_EQ(lens_setup(), 0);

  const auto n = [](double z) { return 1.5 + 0.01 * z + 0.001 * z * z; };
  double integral = 0;
  const int steps = 1000;
  for (int i = 0; i <= steps; ++i) {
    const double z = 10.0 * i / steps;
    const double weight = i == 0 || i == steps ? 1 : (i % 2 ? 4 : 2);
    integral += weight / n(z);
  }
  integral *= 10.0 / steps / 3;
  const double u0 = 0.05;
  EXPECT_NEAR(surf(2).axial_height, 5 + u0 * integral, 1e-9);
  EXPECT_NEAR(surf(2).axial_slope, -u0 / n(10), 1e-12);
  EXPECT_NEAR(surf(3).axial_height, 5 + 2 * u0 * integral, 1e-9);
  EXPECT_NEAR(surf(3).axial_slope, -u0, 1e-12);
  surf(1).grin_record = nullptr;
}
