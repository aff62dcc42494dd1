// The spread-function windows.
#pragma once

// Built-in slot 230: profiles across y and x through the centroid. Arguments: 1 for all
// wavelengths, the wavelength number (0 the spot wavelength), the profile length (0 ten
// Airy radii), the sample count (odd, at least 5), the focus shift and the normaliser.
int plot_spread_function_pts();
