// Bringing a lens up to date after a change of its data: pickups, solves, shape classes,
// the paraxial rays with the field and aperture in all their forms, the pupils, the
// coordinate records and the ray-aiming mode.
#pragma once

#include <cstdint>

#include "lens/lens.h"

// Message numbers of the setup.
enum lens_setup_message : int {
  msg_pickup_no_memory = -405,
  msg_zero_denominator = -406,
  msg_zero_slope = -407,
  msg_chief_solve_before_stop = -410,
  msg_table_not_increasing = -443,
  msg_group_count = -454,
  msg_global_ref_no_memory = -457,
  msg_wide_angle_refused = -459,
  msg_reference_not_passed = -470,
  msg_et_dependent_curvature = -480,
  msg_et_aperture_not_final = -481,
  msg_chief_solve_image_field = -482,
  msg_pyc_image_field = -483,
  msg_axial_solve_image_aperture = -484,
  msg_py_image_aperture = -485,
  msg_skip_to_itself = -492,
  msg_thickness_result_beyond = -3957,
};

// Runs every pass over the lens. 0, or: -409 when the axial ray has no height at the stop
// (setup_surface is the stop); the status of compute_indices when a surface's medium
// cannot be resolved (setup_surface is that surface; the indices stay due). A non-zero
// result means the derived data are not current.
int lens_setup();
// A command that changed the lens leaves its set-up to a later command (a typed pickup or
// solve, a row of typed lens entry): the set-up is owed until the next one runs.
void defer_lens_setup();
// What writes or copies the lens, or lists what the set-up derives, takes the lens up to date:
// runs the owed set-up, inside typed lens entry as well. The set-up's status, 0 when none was
// owed.
int bring_lens_up_to_date();

// Paraxial power of a diffractive (kinds 0 and 4) or two-point hologram surface at a
// wavelength in micrometres, factor leading the product (the set-up's signed 1/n', 1 for
// the listings); 0 for a phase without its design or construction wavelength. False when
// the surface has neither.
bool phase_power(const surface_record& rec, double lambda, double factor, double& power);
// Copies the shape of source into target for a PK CV or PK CVM pickup; 0 or -405.
int surface_pickup_curvature(const surface_record& source, surface_record& target);
// Derived arrays of a spline table; 0 or -443 (abscissae not increasing).
int table_data_build(table_data_record& table);
// 0 usable (or not a spline), 1 degenerate, -443 abscissae not increasing.
int table_data_check(const table_data_record& table);
