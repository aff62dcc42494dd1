// The diffraction point-spread function of the current object point as a grid of
// intensities, by the FFT of the pupil function.
#pragma once

// The power-of-two grid size for a requested size: 16 up to 31, the largest power of two
// not above n up to 4096, and 4096 beyond.
int fft_grid_size(int n);

// The fewest pupil samples across the pupil that a point-spread function or a fiber overlap
// is built from: with fewer the grid's image field is a few Airy radii wide, so the spread
// function is cut off and aliased, and energy beyond the field is counted inside it.
constexpr int fewest_pupil_samples = 8;
constexpr int msg_too_few_pupil_samples = -2464;

// The pupil samples m of a grid of size n for a given count: 0, or the grid's size or more,
// take half the grid; any other count below fewest_pupil_samples is refused. False after
// the refusal has been formatted.
bool pupil_samples_across(int given, int n, int& m);

// Fills the n x n grid (rows of an alloc_matrix) with the PSF of one wavelength (k, 0-based)
// or, when polychromatic, of every wavelength of positive weight, m pupil samples across
// the pupil, normalised so that the same pupil without aberrations gives 1 at the centre
// (n/2, n/2): the centre holds the Strehl ratio. spacing gets the distance between samples
// in lens units (afocal: radians). 0, -10 without memory for the pupil, or
// msg_pupil_not_measured. The chief ray has been traced. A grid that under-samples the
// wavefront or the image is reported here, with a grid that would do, so that no result
// built on it goes without the warning.
int build_psf_grid(double** grid, double& spacing, bool polychromatic, int k, int n, int m);
// The largest grid fft_grid_size gives.
constexpr int largest_fft_grid = 4096;
// The fewest pupil samples across on which a point-spread function holds its Strehl ratio and
// encircled energy within 0.02 of a converged one: on 16 the rim of the disc is so coarse that
// the Cooke triplet's Strehl ratio on the axis reads 0.79 against 0.817, on 8 it reads 0.873.
constexpr int fewest_sampled_pupil_samples = 32;
// The largest wavefront step between neighbouring samples of the pupil lattices that a grid
// of m samples across lays for wavelength k or the weighted mix (waves): what the verdict on
// a grid checks the count it advises by.
double psf_pupil_step(bool polychromatic, int k, int m);
