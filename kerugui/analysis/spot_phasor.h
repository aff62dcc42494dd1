// The diffraction intensity at an image point summed from the stored rays' phasors,
// relative to a perfect focus.
#pragma once

// Wavelength k at offset (x, y) from the chief ray's image point and focus shift z: the
// normalised intensity; norm gets the squared weight sum, phase (when wanted) the field's
// phase in (-pi, pi].
double spot_ray_phasor_sum(int k, bool want_phase, double x, double y, double z, double& norm, double& phase);
// One wavelength (0 when its weight is not positive) or, for k at or above preference 10,
// the mix of all wavelengths of positive weight.
double point_intensity(int k, bool want_phase, double x, double y, double z, double& phase);
