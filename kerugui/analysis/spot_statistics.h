// Figures condensed from the stored rays: moments, per-wavelength normal equations, pupil
// extents and the wavefront error of the evaluation wavelength; and the queries on them.
#pragma once

#include <vector>

#include "analysis/spot_store.h"

constexpr int msg_best_focus_singular = -2491;

// The weighted moments of all stored rays and the plain sums of each wavelength's, gathered
// ray by ray in store order: the generation adds each batch as it stores it, while the rays
// are still in cache.
struct spot_ray_sums {
  double moments[spot_moment_count] = {};
  // Every slot's: those of the wavelength loop start from zero, the others from what they hold.
  std::vector<spot_wavelength_sums_record> wavelengths;
  std::vector<spot_pupil_extents> extents;  // every slot's
  // Each stored ray's path difference and the two pupil coordinates its wavefront error
  // takes, by store index: the one pass left once the centroid is known reads these few from
  // cache instead of the large records.
  struct wavefront_term {
    double opd, x, y;
  };
  std::vector<wavefront_term> wavefront;

  spot_ray_sums();
  // The stored rays from first to first + count.
  void add(int first, int count);
};

// The figures from the sums of every stored ray, added in store order; the rays of each
// wavelength must lie together, the wavelengths in order, as the generation stores them.
void spot_statistics(const spot_ray_sums& sums);
// Diffraction centroid (x, y) of wavelength k at focus shift z; k at or above preference 10:
// all wavelengths.
void spot_centroid(int k, double& y, double& x, double z);
// Reference-point shift of least wavefront error; zeros and a message when singular.
void spot_best_focus(int k, double& y, double& x, double& z);
// Image position of stored ray b at focus shift z: mode 0 from the centroid, 5 global,
// other modes from the chief ray.
void spot_ray_position(int mode, int b, double& x, double& y, double z);
// The same for every stored ray, what they share worked out once: x and y hold
// spot_ray_count numbers.
void spot_ray_positions(int mode, double* x, double* y, double z);

// The configuration note on a line of its own (nothing in configuration 1).
void print_config_line();
