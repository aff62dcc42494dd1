// The sphere triplet of the ray-trace benchmark typed as a user types it (one wavelength),
// with the analysis built-ins installed, the reference ray at a fraction of the 10 degree
// field, and graphics window 1 drawn into an off-screen canvas.
#pragma once

bool bring_up_triplet_window(const char* name, double field_fraction, double divisions);
// Pixels of window 1's canvas off the background colour: what painting reached.
long painted_pixels();
