// Transfer-function tables of the current object point: the geometric transfer function
// of the spot rays, values through focus, and the command that prints either kind.
#pragma once

// Fourier transform of the spot rays' energy along x (direction 0) or y (1) at focus
// shift dz: wavelength k (0-based) or, k < 0, every stored ray. Modes of transfer_mode:
// 0 and 2 give the modulus, 3 also the phase in values2, 1 prints the table beside the
// diffraction reference. 0, -10 without memory, or the reference's failure.
int geometric_otf(int mode, int direction, int k, double f, double d, double dz, double* values, double* values2);

// The modulus at one frequency for focus shifts -half_range, -half_range + step .. (count =
// floor(2 half_range / step + 0.5) + 1 values, or printed lines), by diffraction or the
// geometric transform, for wavelength k or all. The status of the last computation.
int through_focus_otf(bool print, bool all_wavelengths, bool diffraction, int direction, int k, double frequency,
                      double half_range, double step, double* values);

// Half the focus range of a through-focus table at the frequency (cycles per mm): a whole
// number of depths of focus from the image-space aperture (the paraxial one, else 1).
double default_half_range(double frequency);
// The coarsest lattice a diffraction transfer function is worked out on. On a coarser one the outermost rays
// stand so far inside the rim that their steps miss the wavefront's turn there: at 10
// divisions the Cooke triplet's MTF on the axis is 0.0105 off with steps of only 0.24 wave
// (the Tessar's 0.0104 with 0.26), at 8 divisions 0.04 off with 0.15 wave; from 12 divisions
// on both hold within 0.01, and 14 leaves room.
constexpr double fewest_transfer_divisions = 14;

int transfer_function_command();  // slot 206: command 784
