// One stored ray of a spot diagram, the order of the sums the statistics gather over the
// rays and the pupil extents they keep. Plain data only, as the statistics' lanes are built twice (see
// raytrace/lane_vectors.h).
#pragma once

#include <cstdint>

struct spot_ray {
  double dx, dy;               // image point minus the chief ray's
  double dx_slope, dy_slope;   // direction tangents minus the chief ray's (1e20 when M vanishes)
  double opd;                  // to the chief ray, lens units
  double dir_x, dir_y, dir_z;  // pupil direction vector
  double weight;               // amplitude; energy weight is its square
  double pupil_x, pupil_y, pupil_z;
  double count_factor;
  std::int32_t lattice_x, lattice_y;  // in units of pupil_lattice_unit
  std::int32_t wavelength_index;
};
static_assert(sizeof(spot_ray) == 120);

// The extents over the pupil of the rays of one wavelength, with the rays (store indices)
// that set the lattice's.
struct spot_pupil_extents {
  bool any = false;
  double rho2 = 0;  // the largest squared distance from the axis
  std::int32_t lx_min = 0, lx_max = 0, ly_min = 0, ly_max = 0;
  int ix_min = 0, ix_max = 0, iy_min = 0, iy_max = 0;
  double px_min = 1e300, px_max = -1e300, py_min = 1e300, py_max = -1e300;
};

// Plain means over the rays of one wavelength, in this order.
enum spot_sum_index : int {
  sum_e0,
  sum_e1,
  sum_e2,  // mean dir_x, dir_y, dir_z
  sum_e00,
  sum_e11,
  sum_e22,  // mean squares
  sum_e01,
  sum_e02,
  sum_e12,  // mean products
  sum_opd,
  sum_e0_opd,
  sum_e1_opd,
  sum_e2_opd,
  sum_count_factor2,
  spot_sum_count
};

// Weighted moments over all rays.
enum spot_moment_index : int {
  mom_mean_dy,
  mom_mean_dy_slope,
  mom_mean_dx,
  mom_mean_dx_slope,
  mom_var_dx,
  mom_cov_dx,
  mom_var_dx_slope,
  mom_var_dy,
  mom_cov_dy,
  mom_var_dy_slope,
  mom_weight_sum,
  spot_moment_count
};
