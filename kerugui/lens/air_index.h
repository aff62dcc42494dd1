#pragma once
// Refractive index of air at wavelength w (micrometres): standard air at 15 degrees,
// the reference air of the catalogs (20 degrees, pressure 1) and the lens's air at
// temperature t (degrees Celsius) and pressure p (atmospheres).

double air_index_standard(double w);
double air_index_reference(double w);
double air_index_at(double w, double t, double p);
