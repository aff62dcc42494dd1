// The batch kernel for processors without AVX2: the same kernel two lanes at a time, in
// the baseline instruction set's registers.
#include "raytrace/ray_batch_kernel.h"

namespace {

struct baseline_ops {
  using vd = double __attribute__((vector_size(16)));
  using vm = long long __attribute__((vector_size(16)));
  static constexpr int width = 2;
  static vd root(vd v) { return vd{__builtin_sqrt(v[0]), __builtin_sqrt(v[1])}; }
  static bool any(vm m) { return (m[0] | m[1]) != 0; }
};

}  // namespace

void step_lanes_baseline(const batch_table& table, batch_lanes& lanes) {
  for (int first = 0; first < batch_width; first += baseline_ops::width)
    lane_kernel<baseline_ops>::step(table, lanes, first);
}
