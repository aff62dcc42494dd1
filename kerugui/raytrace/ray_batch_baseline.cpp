// The four-ray kernel for processors without AVX2: the same lanes in the baseline
// instruction set.
#include "raytrace/ray_batch_kernel.h"

namespace {

struct baseline_ops {
  static vd root(vd v) {
    vd r;
    for (int i = 0; i < batch_width; ++i) r[i] = __builtin_sqrt(v[i]);
    return r;
  }
  static bool any(vm m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
};

}  // namespace

void step_lanes_baseline(const batch_table& table, batch_lanes& lanes) { step_lanes<baseline_ops>(table, lanes); }
