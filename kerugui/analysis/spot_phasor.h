// The diffraction intensity at an image point summed from the stored rays' phasors,
// relative to a perfect focus.
#pragma once

#include "analysis/spot_ray.h"

// The optical path a focus shift adds to a stored ray's phasor, about the chief ray's image
// point: on the reference sphere a term in the square of the ray's pupil point, on the plane
// one along the axis. The diffraction sums and the judgement of their lattice take it from here,
// so that both see the wavefront the sums are worked out at.
struct spot_focus_path {
  double n = 1, zf = 0, r = 0, o = 0, t = 0;
  // The path an image offset of one lens unit adds per unit of a ray's pupil coordinate.
  double offset = 0;
  bool sphere = false;
  double of(const spot_ray& ray) const {
    if (sphere) return t * (ray.pupil_x * ray.pupil_x + ray.pupil_y * ray.pupil_y + ray.pupil_z * ray.pupil_z);
    return n * zf * ray.pupil_z / r;
  }
};
// Wavelength k (its image-space index) at focus shift z (lens units, along the chief ray's frame).
spot_focus_path spot_focus_path_at(int k, double z);

// Wavelength k at focus shift z and offset (x, y) from the chief ray's point at nominal
// focus, as the centroids are given (a point about the chief ray at the focus adds
// chief_ray_point_at_focus): the normalised intensity; norm gets the squared weight sum,
// phase (when wanted) the field's phase in (-pi, pi].
double spot_ray_phasor_sum(int k, bool want_phase, double x, double y, double z, double& norm, double& phase);
// One wavelength (0 when its weight is not positive) or, for k at or above preference 10,
// the mix of all wavelengths of positive weight.
double point_intensity(int k, bool want_phase, double x, double y, double z, double& phase);
