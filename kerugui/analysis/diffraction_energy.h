// Diffraction encircled energy: the ray-phasor intensity sampled over a square patch of
// the image and gathered in rings about a centre.
#pragma once

#include <vector>

// Fractions of the energy sampled over the patch (side p, q samples across, focus z) that
// fall within the rings of radius j p / q, j = 0 .. q/2, about (xc, yc); centre kind 2 first
// moves the centre to the intensity centroid of the patch. Wavelength k at or above
// preference 10: all wavelengths.
std::vector<double> diffraction_energy_rings(int centre_kind, double p, int q, int k, double& xc, double& yc, double z);

int diffraction_energy_command();  // slot 209: command 372

// The centre of the rings at focus z: the diffraction centroid for centre kind 0, else the
// chief ray's image point there (where kind 2 starts its search).
void diffraction_energy_centre(int centre_kind, int k, double z, double& xc, double& yc);

// How far from the centroid at focus z the farthest point of a patch of side p about centre
// kind centre_kind lies: what the lattice of the rings' sums is judged with.
double diffraction_energy_reach(int centre_kind, double p, int k, double z);
