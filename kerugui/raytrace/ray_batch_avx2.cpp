// The batch kernels in AVX2 registers, four lanes at a time. This file alone is built for
// AVX2 (without FMA, which would change the rounding) and is run only where the processor
// has it.
#include "raytrace/chief_measure_kernel.h"
#include "raytrace/lane_vectors.h"
#include "raytrace/paraxial_start.h"
#include "raytrace/ray_batch_kernel.h"

void step_lanes_avx2(const batch_table& table, batch_lanes& lanes) {
  for (int first = 0; first < batch_width; first += lane_kernel::width) lane_kernel::step(table, lanes, first);
}

unsigned measure_lanes_avx2(const chief_reference& chief, measure_lanes& lanes, int count) {
  return measure_kernel::run(chief, lanes, count);
}

void paraxial_lanes_avx2(const paraxial_aim& aim, paraxial_lanes& lanes, int count) {
  start_paraxial_lanes<lane_math>(aim, lanes, count);
}
