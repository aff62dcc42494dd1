// Turning the current lens and object point into a valid spot diagram.
#pragma once

constexpr int msg_zero_apodisation = -2557;
constexpr int msg_no_lattice = -2469;

// The Gaussian apodisation divisors (y, x) for sizes (sy, sx) of the given kind: 0, or
// msg_zero_apodisation when their product is 0.
int spot_apodisation_scale(double sy, double sx, int kind, double out[2]);
// Half pupil, counts reset, grid divisions: the preparation every generation shares.
void prepare_spot_store(double grid_divisions);
// status_prepared after the message of a generator status (-2471 with the object point).
int report_generator_failure(int status);
// 0, or status_prepared after the message refusing grid divisions that give no lattice.
int check_grid_divisions(double d);

// The silent computation from the spot settings: 0, a chief-ray status or status_prepared.
int compute_spot_diagram();
// compute_spot_diagram unless the spot diagram is valid (flag 46).
int ensure_spot_diagram();
// The spot diagram generated again on grid_divisions with the choices it was made with
// (wavelengths, apodisation): 0, or status_prepared after the failure has been formatted.
int regenerate_spot_diagram(double grid_divisions);
