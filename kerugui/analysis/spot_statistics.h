// Figures condensed from the stored rays: moments, per-wavelength normal equations, pupil
// extents and the wavefront error of the evaluation wavelength; and the queries on them.
#pragma once

constexpr int msg_best_focus_singular = -2491;

void spot_statistics();
// Diffraction centroid (x, y) of wavelength k at focus shift z; k at or above preference 10:
// all wavelengths.
void spot_centroid(int k, double& y, double& x, double z);
// Reference-point shift of least wavefront error; zeros and a message when singular.
void spot_best_focus(int k, double& y, double& x, double& z);
// Image position of stored ray b at focus shift z: mode 0 from the centroid, 5 global,
// other modes from the chief ray.
void spot_ray_position(int mode, int b, double& x, double& y, double z);

// The configuration note on a line of its own (nothing in configuration 1).
void print_config_line();

// The chief-ray frame is in force: its z-z element, else 1.
bool chief_frame_active();
double chief_frame_cz();
