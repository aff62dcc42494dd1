// The aberration sums the paraxial trace accumulates, and the rows of their listings.
#pragma once

// Clears the sums and computes the scale factors at the start of a trace (object thickness
// t0 and the object height the chief ray starts from).
void start_aberration_sums(double t0, double h);
// Adds surface s (refraction done; n and n_after the signed indices, c the curvature) and
// prints its rows; previous is the surface processed before it.
void add_surface_aberrations(int s, int previous, double n, double n_after, double c);
// The sum rows after the last surface, when the image lies in the printed range.
void print_sum_rows(int previous);

// Shared with the fifth order.
bool row_printed(int s);
// The blank line that sets an element apart after air.
void element_gap(int s, int previous);
// The fifth-order terms of surface s after its third-order terms (listing kinds 5-7).
void fifth_order_terms(int s, int previous);
void print_fifth_order_sums(int previous);
