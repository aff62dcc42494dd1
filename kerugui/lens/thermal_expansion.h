#pragma once
// Thermal expansion of the lens geometry from the temperature Tp at which it was
// stored to the lens temperature: radii, apertures and thicknesses of elements with
// their glass, air spaces with the spacers at the element edges, mirrors with their
// substrate, and the shape coefficients with the radius.

// Scales the lens from Tp to the lens temperature; marks the global coordinates stale.
void thermal_expand_lens(double tp);
// Rescales the shape coefficients of surface s after its radius was scaled by f.
void expand_surface_coefficients(int s, double f);

// The axial distance from surface s at its aperture height to surface s + 1 at its
// aperture height, in the frame of surface s; false when it cannot be measured. The ray
// trace supplies it; without it, air spaces scale like glass thicknesses.
using surface_edge_distance_fn = bool (*)(int s, double& distance);
extern surface_edge_distance_fn surface_edge_distance;
