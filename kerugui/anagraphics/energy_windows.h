// The energy-distribution and transfer-function windows (one built-in for 807, 808 and
// 809) and their settings forms, which the windows keep as their stored commands.
#pragma once

// Built-in slot 227. 807 radial energy: method (0 geometric, 1 diffraction, other: frame
// only), curve style (0 smooth through equal energy steps, else the step curve through every
// ray), diffraction reference (0 the centroid, else the image origin), all wavelengths, the
// wavelength number, focus shift, points, scale (geometric radius; diffraction full
// diameter), diffraction samples, marker. 808 ensquared energy: style, focus shift, points,
// scale. 809 transfer function: see plot_transfer_function.
int plot_energy_distribution();
// Built-in slot 255, command 846: kind 0 or 1 the encircled or ensquared listing, 2 or 3 the
// radial or ensquared window, any other nothing; then steps, style, points, shift, scale.
int plot_energy_settings();
// Built-in slot 237, command 819: the transfer-function window (kind non-zero) or the
// transfer-function listing (kind 0) from the form's fourteen values.
int plot_energy_distribution_ext();

// Built-in slot 251. 840 encircled and 841 ensquared energy of the FFT point spread: all
// wavelengths, the wavelength number (0 or unknown: the chief ray's), grid size, pupil
// samples (halved when not below the grid), window width, scale. Stores 847.
int plot_diffraction_energy();
// Built-in slot 256, command 847: kind 0 or 1 the point-spread listings, 2 or 3 the
// encircled or ensquared window; then wavelengths, number, grid, samples, width, the scale
// of kind 2, that of kind 3 and four listing values.
int plot_diffraction_energy_ext();

// Built-in slot 252. 842 geometric line spread and knife edge: curve set (0 line spread, 1
// knife edge, 2 both), scale, smoothing width (0 automatic), focus shift, bins; stores 844.
// 843 from the FFT point spread: curve set, all wavelengths, wavelength number, scale, grid
// size, pupil samples, window width; stores 845.
int plot_lsf_ked();
// Built-in slots 253 and 254, commands 844 and 845: kind 0 the listing, 1 the window.
int plot_lsf_ked_geo();
int plot_lsf_ked_diff();

// Built-in slot 229, command 448: the spread function about the spot centroid as a map
// (display 0 or 1, the band scheme) or a perspective (2), drawn into the window as it is;
// then orientation, all wavelengths, the wavelength number, the width (0: automatic), the
// samples (raised to even), focus shift, normalisation kind and value. The width (5) and
// positions 9 to 14 (normalisation, peak, peak x and y, centroid x and y) are written back.
int plot_spread_map();
// Built-in slot 249, command 461: a central window of the FFT point spread under the
// analysis frame: display, orientation, all wavelengths, number, grid, pupil samples,
// normalisation kind and value, window samples, width; 8 and 10 to 15 written back.
int plot_psf_display();

// Shared by the window bodies.

// A given scale (at least 1e-40) serves as it stands and becomes the current scale;
// otherwise axis_nice_scale of the extent in the mode.
double given_or_nice_scale(double given, double extent, int mode);

// 809: mode (0 against frequency, 1 through focus, other: frame only), all wavelengths, the
// wavelength number, focus shift, frequency (mode 1; 0: SDTF), frequency scale, focus range,
// the y curve's marker (x takes the next; negative: x alone, marker 1), frequency samples,
// focus samples, the aberration-free reference. Stores 819 as "Transfer Function". The
// window and the spot diagram are ready.
int plot_transfer_function();
