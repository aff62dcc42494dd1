// The body of the spot diagram's lanes, included by the two files that build it for AVX2 and
// for the baseline instruction set. Every lane does one ray's operations in the order the
// single point takes them, so each figure is that point's to the last bit.
#pragma once

#include "analysis/spot_lanes.h"
#include "raytrace/ray_lanes.h"

namespace {

// L: the lanes, lane_math or one_lane_math.
template <class L>
struct spot_kernel_of : L {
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

  [[gnu::always_inline]] static unsigned measure(const spot_reference& s, spot_lanes& l, int first) {
    const vd p0 = load(l.chief.pos[0] + first), p1 = load(l.chief.pos[1] + first), p2 = load(l.chief.pos[2] + first);
    const vd v0 = load(l.chief.dir[0] + first), v1 = load(l.chief.dir[1] + first), v2 = load(l.chief.dir[2] + first);
    const vd pc0 = splat(s.chief_point[0]), pc1 = splat(s.chief_point[1]), pc2 = splat(s.chief_point[2]);
    const vd cd0 = splat(s.chief_direction[0]), cd1 = splat(s.chief_direction[1]), cd2 = splat(s.chief_direction[2]);
    vd o0, o1, o2;
    vm missed = none();
    if (s.afocal) {
      const vd cv = cd0 * v0 + cd1 * v1 + cd2 * v2;
      const vd cp = cd0 * (p0 - pc0) + cd1 * (p1 - pc1) + cd2 * (p2 - pc2);
      const vd h = pick((vm)(vabs(cv) <= splat(1e-40)), splat(0.0), cp / cv);
      o0 = p0 - h * v0 - pc0;
      o1 = p1 - h * v1 - pc1;
      o2 = p2 - h * v2 - pc2;
    } else {
      const double r = s.radius;
      const vd q0 = pc0 - p0, q1 = pc1 - p1, q2 = pc2 - p2;
      const vd b = q0 * v0 + q1 * v1 + q2 * v2;
      const vd sq = q0 * q0 + q1 * q1 + q2 * q2 - splat(r * r);
      vd disc = b * b - sq;
      missed = disc < splat(0.0);
      disc = pick(missed, splat(0.0), disc);
      const vd rd = root(disc);
      const vd den = r > 0.0 ? -(b + rd) : rd - b;
      const vd t = pick((vm)(den != splat(0.0)), sq / den, splat(0.0));
      o0 = p0 - t * v0 - splat(s.centre[0]);
      o1 = p1 - t * v1 - splat(s.centre[1]);
      o2 = p2 - t * v2 - splat(s.centre[2]);
    }
    store(o0, l.pupil[0] + first);
    store(o1, l.pupil[1] + first);
    store(o2, l.pupil[2] + first);
    const vd intensity = load(l.intensity + first);
    store(pick((vm)(intensity < splat(0.0)), splat(0.0), splat(s.amplitude) * root(intensity)), l.amplitude + first);
    if (s.from_point) {
      const vd f = splat(s.scale);
      store(o0 * f, l.pupil_dir[0] + first);
      store(o1 * f, l.pupil_dir[1] + first);
      store(o2 * f, l.pupil_dir[2] + first);
    } else {
      store(cd0 - v0, l.pupil_dir[0] + first);
      store(cd1 - v1, l.pupil_dir[1] + first);
      store(cd2 - v2, l.pupil_dir[2] + first);
    }
    return bits(missed) << first;
  }

  static unsigned run(const spot_reference& s, spot_lanes& l, int count) {
    return L::each_vector(count, [&](int first) { return measure(s, l, first); });
  }
};

using spot_kernel = spot_kernel_of<lane_math>;

}  // namespace
