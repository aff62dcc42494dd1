// The batch kernels for processors without AVX2: the same kernels two lanes at a time, in
// the baseline instruction set's registers.
#include "raytrace/chief_measure_kernel.h"
#include "raytrace/lane_vectors.h"
#include "raytrace/paraxial_start.h"
#include "raytrace/ray_batch_kernel.h"

void step_lanes_baseline(const batch_table& table, batch_lanes& lanes) {
  for (int first = 0; first < batch_width; first += lane_kernel::width) lane_kernel::step(table, lanes, first);
}

unsigned measure_lanes_baseline(const chief_reference& chief, measure_lanes& lanes, int count) {
  return measure_kernel::run(chief, lanes, count);
}

void paraxial_lanes_baseline(const paraxial_aim& aim, paraxial_lanes& lanes, int count) {
  start_paraxial_lanes<lane_math>(aim, lanes, count);
}
