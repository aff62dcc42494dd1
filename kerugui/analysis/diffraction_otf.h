// The diffraction optical transfer function of the current object point from the spot
// rays: the autocorrelation of the pupil function sheared along x or y, row by row over
// the pupil lattice, normalised to 1 at zero frequency.
#pragma once

// What the transfer-function routines give.
enum transfer_mode : int {
  otf_modulus = 0,        // values: modulus; values2[0]: slope of the modulus at zero frequency
  otf_printed = 1,        // a printed table with the aberration-free reference
  otf_parts = 2,          // values: real parts, values2: imaginary parts
  otf_modulus_phase = 3,  // values: modulus, values2: phase in degrees
};

// While set, the wavefront counts as zero: the aberration-free reference of the same pupil.
extern bool otf_ideal_pupil;
// Zero-frequency slopes of the real and imaginary parts of the last single-wavelength call
// in otf_parts.
extern double otf_slope_re, otf_slope_im;

// Number of frequencies 0, d, 2d .. up to f.
int otf_frequency_count(double f, double d);

// Wavelength k (0-based), direction 0 (frequencies along x) or 1 (along y), frequencies up to
// f in steps of d (cycles per mm), wavefront about (ref_y, ref_x) from the chief ray's image
// point at focus shift dz. values and values2 hold otf_frequency_count(f, d) entries;
// cutoff gets the effective cutoff frequency. 0, or -10 without memory.
int diffraction_otf_wavelength(int mode, int direction, int k, double f, double d, double ref_y, double ref_x,
                               double dz, double* values, double* values2, double& cutoff);

// The weighted mix of every wavelength with rays and weight (modes 0, 1 and 3): 0, or status_prepared
// after the failure has been formatted. cutoff gets the largest of the wavelengths'.
int diffraction_otf_polychromatic(int mode, int direction, double f, double d, double ref_y, double ref_x, double dz,
                                  double* values, double* values2, double& cutoff);
