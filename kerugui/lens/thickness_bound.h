// The largest thickness a lens may hold. Every path that sets a thickness (typed, the sheet's
// cell, a lens file, a scale, a pickup or solve) checks against this one bound, so a lens never
// holds what its own saved file would be refused for.
#pragma once

#include <string>

// 1e20 is the thickness that puts the object at infinity; beyond it the paraxial trace's
// squares leave the range of numbers and every listing turns to nan.
constexpr double largest_thickness = 1e20;
// Its refusal, naming the thickness.
constexpr int msg_thickness_beyond = -3958;

// True when v is beyond the bound in size (or not a number).
bool thickness_beyond_bound(double v);

// thickness_beyond_bound, with the refusal in words naming v: prepared (status_prepared), or
// shown in a box when boxed (a sheet's cell). NaN is refused as no number, not as a large one.
bool thickness_refused(double v, bool boxed = false);

// Refuses a value that is no finite number, which no row of a lens file gives back, naming
// the keyword that would hold it: prepared, or in a box when boxed; true when refused.
bool value_not_finite_refused(const std::string& keyword, double v, bool boxed = false);
