// Whether a pupil lattice samples the wavefront finely enough for the diffraction figures
// built on it. The figures take the wavefront's phasor at each lattice point; where the
// wavefront turns by more than half a wave between neighbours the phasors alias (a strongly
// aberrated lens gives a Strehl ratio two or three times too high, a spread function with its
// peak off the axis of a symmetric lens) and nothing in the figures shows it.
#pragma once

#include <vector>

constexpr int msg_lattice_under_samples = -2449;     // spot-ray lattice: grid divisions
constexpr int msg_pupil_grid_under_samples = -2448;  // FFT pupil grid: samples across
constexpr int msg_lattice_refined = -2427;

// The largest change of the wavefront between neighbouring lattice points that the figures
// take as sampled (waves).
constexpr double wavefront_step_limit = 0.5;

// The points of a square lattice (whole-number places, neighbours a place apart) and the
// wavefront there in waves.
class lattice_wavefront {
 public:
  void add(long column, long row, double x, double y, double waves);
  // The largest change between neighbours along the rows and columns once the wavefront's
  // tilt (its least-squares plane over x and y) is taken off: the tilt only moves the image.
  double largest_step() const;

 private:
  struct point {
    long column, row;
    double x, y, waves;
  };
  std::vector<point> points_;
};

// The largest step of the stored spot rays' wavefront on their lattice, for wavelength k or,
// at or above the number of slots, the largest over the wavelengths with rays.
double spot_lattice_step(int k);

// Prints message (a line of its own) when step exceeds limit, with the step and the count
// that would suffice: count times the step over the limit, rounded up.
void report_under_sampling(int message, double step, double count, double limit = wavefront_step_limit);

// The largest lattice step at which the transfer function's interpolation between the
// rays holds it within 0.01 of an independent pupil integration: the wavefront's steepest
// turn at the rim of a strongly aberrated pupil (the Cooke triplet on the axis at 0.486 um)
// is the last to converge, and at half a wave it is still 0.014 off.
constexpr double transfer_step_limit = 0.3;

// The grid divisions that would bring a wavefront of lattice step step (waves) taken on
// count divisions within limit, at most most but never fewer than count: the count itself
// when it is within already.
double sufficient_divisions(double step, double count, double limit, double most);
