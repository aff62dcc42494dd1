// Geometric encircled and ensquared energy: the radius of the circle, or the side of the
// square, about the spot centroid that holds each fraction of the spot rays' energy.
#pragma once

#include <vector>

// The distance for each of the fractions 1/steps, 2/steps .. 1 (values[0] = 0 for fraction
// 0) at focus shift z: circle radius, or full square side when !encircled. distances and
// cumulative get the sorted ray distances (full sides for squares) and cumulative energies,
// with a 0 before and the last repeated after. 0, or -10 without memory. The spot diagram
// is current.
int energy_curve_from_spots(int steps, bool encircled, double z, std::vector<double>& values,
                            std::vector<double>* distances = nullptr, std::vector<double>* cumulative = nullptr);

int geometric_energy_command();  // slot 204: command 781 circles, every other number squares
