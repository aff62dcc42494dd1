#pragma once
// Model glasses: fictitious materials given by indices at a few defining wavelengths,
// or by an index with an Abbe number or a dispersion factor, placed on the glass map
// by five reference glasses.

struct glass_table_entry;

// Defining wavelengths end at the first value not above this; the interpolation
// coordinate has its pole there.
constexpr double model_wavelength_pole = 0.143;

// a, b (normal line P = a + b V), nd3, D3, s4, s5 for the first three lens wavelengths.
void model_glass_reference_values(double values[6]);
// The index-and-dispersion form of a model glass turned into three indices, in place.
void convert_model_glass_form(glass_table_entry& entry, const double reference[6]);
// Interpolated indices of a model glass at the first count lens wavelengths; false
// when the entry is refused (no points, failed or non-positive interpolation).
bool model_glass_interpolate(const glass_table_entry& entry, int count, double* out);
// Entry k of the glass table interpolated into its indices: k, -(k + 1) when refused.
int model_table_indices(int k);
// Index at wavelength w of one of the five reference glasses (0 K, 1 F, 2 G3, 3 G4, 4 G5).
double model_reference_index(int glass, double w);
void reset_model_glass();
