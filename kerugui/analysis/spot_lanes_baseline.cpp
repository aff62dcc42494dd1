// The spot diagram's kernels for processors without AVX2, two lanes at a time in the
// baseline instruction set's registers.
#include "analysis/spot_lanes_kernel.h"
#include "analysis/spot_sums_kernel.h"

unsigned spot_lanes_baseline(const spot_reference& reference, spot_lanes& lanes, int count) {
  return spot_kernel::run(reference, lanes, count);
}

void spot_moments_baseline(const spot_ray* rays, int count, double* sums) {
  spot_sums_kernel::moments(rays, count, sums);
}

void spot_wavelength_sums_baseline(const spot_ray* rays, int first, int count, double* sums,
                                   spot_pupil_extents& extents) {
  spot_sums_kernel::wavelength_sums(rays, first, count, sums, extents);
}
