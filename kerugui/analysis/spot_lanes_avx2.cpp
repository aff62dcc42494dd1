// The spot diagram's kernels in AVX2 registers, four lanes at a time. This file alone is built for
// AVX2 (without FMA, which would change the rounding) and is run only where the processor
// has it.
#include "analysis/spot_lanes_kernel.h"
#include "analysis/spot_sums_kernel.h"

unsigned spot_lanes_avx2(const spot_reference& reference, spot_lanes& lanes, int count) {
  return spot_kernel::run(reference, lanes, count);
}

void spot_moments_avx2(const spot_ray* rays, int count, double* sums) { spot_sums_kernel::moments(rays, count, sums); }

void spot_wavelength_sums_avx2(const spot_ray* rays, int first, int count, double* sums, spot_pupil_extents& extents) {
  spot_sums_kernel::wavelength_sums(rays, first, count, sums, extents);
}
