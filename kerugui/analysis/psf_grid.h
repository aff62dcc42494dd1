// The diffraction point-spread function of the current object point as a grid of
// intensities, by the FFT of the pupil function.
#pragma once

// The power-of-two grid size for a requested size: 16 up to 31, the largest power of two
// not above n up to 4096, and 4096 beyond.
int fft_grid_size(int n);

// Fills the n x n grid (rows of an alloc_matrix) with the PSF of one wavelength (k, 0-based)
// or, when polychromatic, of every wavelength of positive weight, m pupil samples across
// the pupil, normalised so that the same pupil without aberrations gives 1 at the centre
// (n/2, n/2): the centre holds the Strehl ratio. spacing gets the distance between samples
// in lens units (afocal: radians). 0, -10 without memory for the pupil, or
// msg_pupil_not_measured. The chief ray has been traced.
int build_psf_grid(double** grid, double& spacing, bool polychromatic, int k, int n, int m);
