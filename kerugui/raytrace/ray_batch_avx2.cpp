// The batch kernel in AVX2 registers, four lanes at a time. This file alone is built for
// AVX2 (without FMA, which would change the rounding) and is run only where the processor
// has it.
#include "raytrace/ray_batch_kernel.h"

namespace {

struct avx2_ops {
  using vd = double __attribute__((vector_size(32)));
  using vm = long long __attribute__((vector_size(32)));
  static constexpr int width = 4;
  static vd root(vd v) { return __builtin_ia32_sqrtpd256(v); }
  static bool any(vm m) { return __builtin_ia32_movmskpd256((vd)m) != 0; }
};

}  // namespace

void step_lanes_avx2(const batch_table& table, batch_lanes& lanes) {
  for (int first = 0; first < batch_width; first += avx2_ops::width) lane_kernel<avx2_ops>::step(table, lanes, first);
}
