// Tracing the pupil lattice of the current object point into the spot-ray store.
#pragma once

#include "base/base.h"

struct spot_ray_sums;

constexpr int msg_store_too_small = -2466;
constexpr int msg_store_full = -2470;

// Lattice of one wavelength for grid divisions d, in lattice units: the lines and the points
// on them lie at the odd multiples of N = round(1 / (u d)) up to the rim, about d of them.
struct spot_lattice {
  int lines;       // C: lines are 0 .. C, and so are the points of a full line
  int half_step;   // N
  int step;        // P = 2N
  int half_lines;  // O: the points of a half line are 0 .. O
  int first;       // Q: first line and first point of a full line at -Q, Q = N + O P
};
// False when d gives no usable lattice (d at or below 0, a step below one lattice unit, or
// one too large for the lattice's integers).
bool spot_lattice_for(double d, spot_lattice& out);

// The image-space index at wavelength k (the medium in front of the image surface).
double image_space_index(int k);
// Where a traced ray's line meets the reference sphere (or, afocal, the plane through the
// chief image point across the chief ray), relative to the chief ray's own point there.
// Sets missed when the line passes the sphere by.
void spot_pupil_point(const double p[3], const double v[3], double out[3], bool& missed);

// Appends the rays of the prepared object point: 0, msg_store_full, msg_no_spot_ray_stored,
// msg_off_reference_sphere, or status_prepared when the store cannot be made large enough for
// them (nothing is traced then). The stored rays, those there before included, are added to
// sums in store order.
int generate_spot_rays(spot_ray_sums& sums);
