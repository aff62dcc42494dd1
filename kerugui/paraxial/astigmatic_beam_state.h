// A general astigmatic Gaussian beam as the complex symmetric 2x2 matrix Q of its inverse
// beam parameters, carried from the object to each point by the 4x4 first-order transfer
// matrix measured along the real chief ray, and read back as beam radii and orientation on
// the surface and as wavefront radii, waists and their orientation across the beam.
#pragma once

#include <complex>

using beam_complex = std::complex<double>;

// qx = Q00, qy = Q11; while |t| < 1e10, 2 Q01 = t (qy - qx). At 45 degrees t is +-1e10 and d
// holds the off-diagonal term: 2 Q01 in the start state; in the propagated states qx and qy
// are the two eigenvalues and d = qy - qx.
struct beam_state {
  beam_complex qx, qy, t, d;
};

using beam_matrix = double[4][4];

// Rows: local x, local y, index x local x slope, index x local y slope; columns the start
// perturbations in the same order. Blocks A, B (rows 0-1), C, D (rows 2-3).
struct astig_beam_record {
  beam_state start_state, chief_state, surface_state;
  beam_matrix transfer_matrix, prev_surface_matrix, prev_chief_matrix;
  double n_obj = 1;          // index of the object medium
  double wavelength_um = 0;  // the chief ray's wavelength
};

extern astig_beam_record astig_beam_work;

// 0.001 wl / (n lens_unit_mm), times M2 when it differs from 1.
double beam_medium_wavelength(double n, double m_squared);

// The input beam at the object from its principal radii, wavefront radii (0 plane) and
// orientation in degrees; carry_back > 0 takes it as given at the first surface and carries
// it back that far (an object at infinity). The four waists printed in the header row:
// waist y, waist x, distance y, distance x. Chief and surface states start as copies.
struct beam_input {
  double w_y, w_x, R_y, R_x, theta_deg, m_squared, carry_back;
};
void build_start_state(const beam_input& in, double waists[4]);

// Q through the transfer matrix (direct), or from the frame's previous point when the
// cumulative B block is singular (step mode). Frame 0 surface normal, 1 chief ray; n the
// index at the point. 0, or 1 / -1 when step mode cannot be carried out.
int propagate_beam_state(int frame, double n, beam_complex& qx, beam_complex& qy, beam_complex& t);

struct surface_frame_values {
  double w_y = 0, w_x = 0, psi = 0;
};
// Beam radii and orientation of the intensity ellipse on the surface; updates surface_state.
surface_frame_values evaluate_beam_surface_frame(double n, double m_squared);

struct chief_frame_values {
  double R_x = 0, R_y = 0, phi = 0;
  double waist_x = 0, waist_y = 0, distance_x = 0, distance_y = 0;  // waists -1: no waist
};
// Wavefront radii, their orientation and the waists across the beam; updates chief_state.
int evaluate_beam_chief_frame(double n, double m_squared, chief_frame_values& out);
