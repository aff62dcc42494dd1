// Line spread (the image's energy summed across one axis, along the other) and knife edge
// (its running integral: the energy on one side of a straight edge), geometric from the spot
// rays or diffraction from the FFT point-spread grid, resampled by spline at evenly spaced
// positions about the image's centroid. The line-spread windows call both routines once for
// y and once for x.
#pragma once

constexpr int msg_no_positions = -2580;

// npts positions from lo to hi (swapped when given the other way round; both below 1e-40
// in magnitude: the spot's extent) with the line spread (peak 1) and, when want_ked, the
// knife edge (0 to 1) at each. Axis 0 is the profile along y, else along x. The rays at
// focus shift `focus` are binned (bins below 10: 201; made odd) and smoothed by a Gaussian
// of full width fwhm at half maximum (0: two bins, negative: none). peak gets the largest
// binned energy (twice that along y when only half the pupil was traced). 0, -10, or the
// spline's status.
int geometric_lsf_from_spots(double* positions, double* lsf, double* ked, double& peak, double focus, double lo,
                             double hi, double fwhm, int npts, int axis, int bins, bool want_ked);

// The same from an n x n point-spread grid of sample distance spacing, over the central
// window of `window` samples (made odd and at most n - 1), about the centroid (x_centre,
// y_centre) in samples from the grid centre, y upward.
int diffraction_lsf_from_psf(double** grid, double* positions, double* lsf, double* ked, double& peak, double spacing,
                             double x_centre, double y_centre, double lo, double hi, int npts, int n, int window,
                             int axis, bool want_ked);

int geometric_lsf_command();    // slot 215: command 794
int diffraction_lsf_command();  // slot 216: command 795
