// The lens described paraxially for one section and one wavelength: the signed index after
// each surface, each surface's power and the reduced length of each gap, shared by the
// setup values and the Gaussian beam tools.
#pragma once

#include <vector>

extern std::vector<double> paraxial_index;
extern std::vector<double> paraxial_power;
extern std::vector<double> paraxial_reduced_gap;

// Fills the three arrays for surfaces 0 to the image surface; 0, or -10 when they cannot be
// allocated (nothing filled).
int build_paraxial_arrays(bool y_section, int wavelength);
// Releases their storage (the next build allocates it again).
void free_paraxial_arrays();
