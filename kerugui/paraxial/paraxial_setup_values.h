// Aperture, field and conjugate data of the lens from its Gaussian system matrix, as the
// setup listing prints them.
#pragma once

struct paraxial_setup_record {
  double entrance_beam, object_aperture, image_aperture, working_fnumber, image_slope;
  double field_angle_deg, pupil_field_angle, object_size, image_size, image_chief_height;
  double object_distance, image_distance, magnification;
  double object_from_principal, image_from_principal, front_principal, rear_principal;
  double lens_length, total_track, last_to_image, focal_length, optical_invariant, petzval;
};

extern paraxial_setup_record paraxial_setup_values;
extern bool setup_afocal;
// Conjugate solves the setup sheet asks of the next computation, each cleared when done:
// the object moved so that the image falls at image_distance, or so that the image has the
// given magnification, and the image surface moved to the paraxial image.
extern bool setup_image_distance_given, setup_magnification_given, setup_refocus;

// 0, -10 when the paraxial arrays cannot be allocated, or the status of a set-up of the
// lens that a solve ran.
int compute_paraxial_setup();
// Focal length of the lens from its system matrix, whatever the object: 0 without power
// (or when the paraxial arrays cannot be allocated).
double system_focal_length(bool y_section, int wavelength);
// Built-in slot 132: the setup listing.
int setup_listing_command();
