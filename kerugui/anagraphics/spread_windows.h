// The spread-function windows.
#pragma once

// Built-in slot 230: profiles across y and x through the centroid. Arguments: 1 for all
// wavelengths, the wavelength number (0 the spot wavelength), the profile length (0 ten
// Airy radii), the sample count (odd, at least 5), the focus shift and the normaliser.
int plot_spread_function_pts();

// Built-in slot 228: the spread function around the centroid as a stack of m + 1 profiles
// along x (argument 1 non-zero) or y, hidden lines removed. Arguments: direction, 1 for all
// wavelengths, the wavelength number, the patch width (0 ten Airy radii), the points m
// (even, at least 2), the focus shift and the height normaliser.
int plot_spread_function();

// Built-in slot 250: the FFT point-spread function as a stack of K grid rows (argument 1
// equal to 1) or columns, hidden lines removed. Arguments: direction, 1 for all wavelengths,
// the wavelength number (0 or past the lens's: the chief ray's), the grid size request, the
// pupil samples, the normalisation kind (0 one, 1 the window's peak, 2 argument 7), the
// normaliser, the profiles K (odd, 3 to n - 1) and the patch width that limits K.
int plot_psf_profiles();

// Built-in slot 236: the spread-function dialog's front end. Action 0 point-spread listing,
// 1 the perspective (method 0 ray phasor sums, else FFT), 2 the profiles; any other action
// does nothing.
int plot_spread_function_ext();
