// The nine exact rays that measure the first-order optics of a lens along its real chief
// ray: a copy of the chief ray and eight neighbours offset in position and in direction
// across the beam, and the 4x4 transfer matrix from the object that they give at a surface.
#pragma once

#include "raytrace/ray_trace.h"

// Kinds of the rays: 0 the chief-ray copy; +-1, +-2 offset along the local x and y axes of
// the launch frame; +-3, +-4 tilted towards them. The launch order is 0, 1, 2, 3, 4, -1,
// -2, -3, -4: the copy fixes the launch point and frame, 1 the position step, 3 the angle
// step.
constexpr int beam_ray_kinds[9] = {0, 1, 2, 3, 4, -1, -2, -3, -4};

struct beam_ray_launch {
  double point[3];      // object point of the chief ray
  double direction[3];  // its unit direction there
  double frame[9];      // rows: local x, y, z of the frame about that direction
  double position_step;
  double angle_step;  // reduced slope (index times slope) of the direction rays
};
extern beam_ray_launch beam_launch;

// Starts one ray of the set; 0, or ray_off_object_surface for the copy when the chief ray's
// object point lies off a shaped object surface, or ray_missed when a neighbour starts in
// the plane of the first surface.
int launch_beam_ray(ray_record& ray, int kind);

// Rows local x, local y, index x local x slope, index x local y slope; columns the start
// perturbations in the same order.
using transfer_matrix_4 = double[4][4];

// The transfer matrix from the object to the surface the rays stand at, in the frame of the
// chief ray's surface normal there (frame 0) or of its direction (frame 1). rays[k] is the
// ray of beam_ray_kinds[k + 1]. A chief ray grazing the frame's plane gets error 1.
void beam_transfer_matrix(int frame, double index, ray_record& chief, const ray_record* const rays[8],
                          transfer_matrix_4& out);

// The frame about the unit vector (a, b, c): rows local x, y, z; along the y axis below
// threshold (on a^2 + c^2) a fixed frame.
void beam_frame(double a, double b, double c, double threshold, double frame[9]);
