#pragma once
// Refractive indices of the lens: every surface's medium resolved to the index array
// of its glass-table entry (or of the surface it takes its medium from).

// Resolves surfaces 0 .. image surface, then expands the lens for a pending
// temperature change. 0, or the status of the first surface that failed (shown as a
// message); the failed surface and all after it are then left without indices.
int compute_indices();
// Medium of surface s; g is the first surface of the non-sequential group s lies in
// (0 outside groups). 0, -402, -1421 or -10.
int surface_medium_indices(int s, int g);
