// The body of the measure against the chief ray in lanes, included by the two files that build
// the batch kernels. Every lane does the single ray's operations in the same order, so each
// result is the single ray's to the last bit.
#pragma once

#include "raytrace/chief_measure_lanes.h"
#include "raytrace/lane_vectors.h"

namespace {

// L: the lanes, lane_math or one_lane_math.
template <class L>
struct measure_kernel_of : L {
  using L::bits;
  using L::load;
  using L::none;
  using L::pick;
  using L::root;
  using L::splat;
  using L::store;
  using L::vabs;
  using L::width;
  using typename L::vd;
  using typename L::vm;

  [[gnu::always_inline]] static unsigned measure(const chief_reference& c, measure_lanes& l, int first) {
    const vd x = load(l.pos[0] + first), y = load(l.pos[1] + first), z = load(l.pos[2] + first);
    const vd k = load(l.dir[0] + first), ll = load(l.dir[1] + first), m = load(l.dir[2] + first);
    const vd dx = x - splat(c.pos[0]);
    const vd dy = y - splat(c.pos[1]);
    const vd dz = z - splat(c.pos[2]);
    store(dx, l.result[0] + first);
    store(dy, l.result[1] + first);
    store(dz, l.result[2] + first);
    const vm across = c.flat ? ~none() : (vm)(vabs(m) < splat(1e-40));
    store(pick(across, splat(1e20), k / m - splat(c.slope_x)), l.result[3] + first);
    store(pick(across, splat(1e20), ll / m - splat(c.slope_y)), l.result[4] + first);
    vd f;
    vm missed = none();
    if (c.afocal) {
      f = dx * splat(c.dir[0]) + dy * splat(c.dir[1]) + dz * splat(c.dir[2]);
    } else {
      f = dx * k + dy * ll + dz * m;
      if (c.sphere) {
        const vd r2 = splat(c.radius2);
        vd q = r2 - (dx * dx + dy * dy + dz * dz - f * f);
        missed = q < splat(0.0);
        q = pick(missed, r2, q);
        const vd r = splat(c.radius);
        f = f - (c.radius >= 0.0 ? r - root(q) : r + root(q));
      }
    }
    const vd fn = f * load(l.index + first);
    store(fn, l.path_index + first);
    store(fn + splat(c.opl) - load(l.opl + first), l.opd + first);
    store(load(l.spread + first) * f + splat(c.chroma_path) - load(l.chroma_path + first), l.chroma + first);
    return bits(missed) << first;
  }

  static unsigned run(const chief_reference& c, measure_lanes& l, int count) {
    return L::each_vector(count, [&](int first) { return measure(c, l, first); });
  }
};

using measure_kernel = measure_kernel_of<lane_math>;

}  // namespace
