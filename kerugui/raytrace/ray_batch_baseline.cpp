// The four-ray kernel for processors without AVX2: the same lanes in the baseline
// instruction set.
#include "raytrace/ray_batch_kernel.h"

namespace {

struct baseline_root {
  static vd of(vd v) {
    vd r;
    for (int i = 0; i < batch_width; ++i) r[i] = __builtin_sqrt(v[i]);
    return r;
  }
};

}  // namespace

void step_lanes_baseline(const batch_table& table, batch_lanes& lanes) { step_lanes<baseline_root>(table, lanes); }
