// The complex pupil function of the current object point at one wavelength, laid out for
// the FFT, and the footprint of the pupil on the reference sphere that scales it.
#pragma once

#include "numerics/numerics.h"

constexpr int msg_pupil_not_measured = -2517;

struct pupil_extent {
  double centre_y, centre_x;
  double half_size;
  double width_y, width_x;
};

// Where the rays of wavelength k cross the reference sphere (afocal: the last surface),
// found by edge searches along the four pupil half-axes and a ring of rim rays: 0, or
// msg_pupil_not_measured when a half-axis has no passing ray (out untouched). The chief
// ray has been traced.
int exit_pupil_extent(int k, pupil_extent& out);

// The same with aperture checking and printed output off for its duration.
int exit_pupil_extent_quietly(int k, pupil_extent& out);

// Traces an nx x ny lattice of cell centres over the pupil of wavelength k and writes
// amplitude and phase into the middle of the n x n grid (row-major, +y pupil edge in the
// first rows), zero elsewhere; nx and ny are kept within 1 .. n. Returns the sum of the
// sample amplitudes.
double fill_pupil_grid(cplx* grid, int k, int n, int nx, int ny);
// The largest wavefront step between neighbouring samples of the last grid filled (waves,
// tilt left on; see wavefront_sampling.h).
extern double pupil_grid_step;
