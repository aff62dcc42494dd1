// The largest thickness a lens may hold. Every path that sets a thickness (typed, the sheet's
// cell, a lens file, a scale, a pickup or solve) checks against this one bound, so a lens never
// holds what its own saved file would be refused for.
#pragma once

// 1e20 is the thickness that puts the object at infinity; beyond it the paraxial trace's
// squares leave the range of numbers and every listing turns to nan.
constexpr double largest_thickness = 1e20;
// Its refusal, naming the thickness.
constexpr int msg_thickness_beyond = -3958;

// True when v is beyond the bound in size (or not a number).
bool thickness_beyond_bound(double v);

// thickness_beyond_bound, with the refusal printed in words naming v.
bool thickness_refused(double v);
