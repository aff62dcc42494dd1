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

// Built-in slot 236: the spread-function dialog's front end. Action 0 point-spread listing,
// 1 the perspective (method 0; the FFT method is not available), 2 the profiles; any other
// action does nothing.
int plot_spread_function_ext();
