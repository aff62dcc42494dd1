#pragma once
// Reals that a built-in makes a whole number of (a count, a size kept in tenths): held against
// the range the int can take before any conversion, NaN and the infinities included, which
// compare as inside no range.

// 0 when low <= value <= high; else status_prepared with message -3801 prepared.
int refuse_real_outside(double value, double low, double high);

// Samples a built-in holds side by side for a count an argument gives (points of a curve, rays
// of a fan, positions of a listing, focus steps of a scan): more is more than any plot or listing
// shows, and a count near the int's top would ask for more memory than the program can have.
constexpr int largest_sample_count = 1 << 20;

// 0 when count <= largest_sample_count; else status_prepared with message -3808 prepared, what
// naming the things counted ("rays per fan").
int refuse_sample_count(int count, const char* what);
