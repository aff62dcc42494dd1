#pragma once
// Index of a glass from its dispersion formula, and the change of index with
// temperature from its dn/dT formula (wavelengths in micrometres).

#include <cstdint>

struct glass_table_entry;

enum class formula_result { value, invalid_square, no_value };

// n at wavelength w by dispersion kind 1, 2, 3, 6 or 7. invalid_square when the
// formula's n^2 (n for kind 7) is below 1; no_value for the other kinds.
formula_result dispersion_index(int32_t kind, const double* c, double w, double& n);

// The dn/dT change added to the index n relative to reference air at temperature
// difference dt = T - 20; nair_ref is the reference air index at w.
double dndt_change(int32_t kind, const double* d, double n, double w, double dt, double nair_ref);

// Indices of a table entry at the first count lens wavelengths, corrected to the
// lens's temperature and air. Result 1 when a wavelength gave an invalid square.
int glass_indices(glass_table_entry& entry, int count, double* out);
