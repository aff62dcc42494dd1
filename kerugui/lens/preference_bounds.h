// The values a numeric preference may take: the program must be able to start with each of
// them and work on. The one source for both places a value comes in: a typed setting, which is
// refused outside, and the INI file at start, where the default takes its place.
#pragma once

#include <string>

// Whether value lies within the preference's bounds (always, for one without).
bool pref_value_allowed(int index, double value);

// Refuses value for the preference shown as name when it lies outside: the message is
// prepared and status_prepared returned; 0 when the value is allowed.
int refuse_pref_value(int index, const std::string& name, double value);

// Wavelengths, in micrometres, from soft X-rays to the far infrared: the bounds of the
// default wavelengths, and of every other wavelength a user gives as one number.
inline constexpr double shortest_wavelength = 0.001;
inline constexpr double longest_wavelength = 1000;

// Weights are relative: beyond 1e10 of one another their squared sums lose the smaller ones,
// and a larger weight only brings the sums nearer the range of numbers.
inline constexpr double largest_weight = 1e10;

// Refuses a value shown as name that is no finite number within lowest and highest (highest
// infinity: none), with the same message as a preference's: status_prepared, else 0.
int refuse_value_outside(const std::string& name, double value, double lowest, double highest);

// A value as every refusal shows it: a whole number as typed, any other in its shortest text
// to twelve significant digits, so that the digits that put it beyond a bound show
// (1.0000001e10 reads 10000001000, not 1e+10, the bound it exceeds).
std::string refused_value_text(double value);
