// The body of the batch kernel, included by the two files that build it for AVX2 and for
// the baseline instruction set. Every lane does the single-ray step's operations in the
// single-ray step's order, so each result is that step's to the last bit; a branch of the
// step becomes a choice between lanes, and a lane whose case the kernel does not follow
// leaves the group unchanged for the single-ray step to take up.
#pragma once

#include "raytrace/lane_vectors.h"
#include "raytrace/ray_batch_lanes.h"

namespace {

// The kernel over lane_ops::width lanes from lane first of the group.
struct lane_kernel : lane_math {
  // Register copy of one width-lane slice of batch_lanes: point, direction, path figures, and the
  // normal (n0, n1, n2), which need not have unit length; len2 holds its squared length. step
  // keeps one as the last accepted state and a second as the trial at the next surface.
  struct ray_lanes {
    vd x, y, z, k, l, m;
    vd segment, opl, chroma, cosine, n0, n1, n2, len2, bend;
  };

  // Sag and unit normal of an even asphere (curvature, conic and series, no toric or other
  // terms) at (x, y), with the lanes where the point lies off the surface.
  [[gnu::always_inline]] static void asphere_sag(const batch_surface& s, vd x, vd y, vd& sag, vd& u0, vd& u1, vd& u2,
                                                 vm& miss) {
    const vd h = x * x + y * y;
    vd part = splat(0.0), nx = splat(0.0), ny = splat(0.0);
    if (s.series_count >= 1) {
      const double* a = s.series;
      vd v = splat(a[s.series_count - 1]);
      vd d = splat(0.0);
      // Horner's scheme for the series and its derivative in h together; d must be updated before
      // v, as it needs the old v. With three terms it ends at v = a0 + a1 h + a2 h h and d = a1 +
      // 2 a2 h.
      for (int i = s.series_count - 2; i >= 0; --i) {
        d = d * h + v;
        v = v * h + splat(a[i]);
      }
      part = v;
      const vd e = splat(2.0) * d;
      nx = -x * e;
      ny = -y * e;
    }
    const vd c = splat(s.sag_cv);
    // At or below zero the conic has no sag at this height. The root and quotients are still
    // computed for such a lane and may be nan, so the caller has to drop the miss lanes before it
    // picks any result.
    const vd gr = splat(1.0) - splat(s.sag_conic_factor) * h;
    miss = gr <= splat(0.0);
    const vd o = lane_ops::root(gr);
    const vd g = c * h / (splat(1.0) + o);
    if (s.sag_cv != 0.0) {
      nx = nx - x * c / o;
      ny = ny - y * c / o;
    }
    sag = part + g;
    const vd len = lane_ops::root(nx * nx + splat(1.0) + ny * ny);
    u0 = nx / len;
    u1 = ny / len;
    u2 = splat(1.0) / len;
  }

  // Newton's method from the lanes' points on the base surface; ok loses the lanes that leave
  // the surface or do not settle.
  [[gnu::always_inline]] static void iterate_asphere(const batch_surface& s, ray_lanes& r, vm& ok) {
    // act marks the lanes still iterating, ok those still valid. A settled lane leaves act but
    // stays in ok, and the picks below then freeze its point while its neighbours go on.
    vm act = ok;
    vd nx = splat(0.0), ny = splat(0.0);
    int newton = 0;
    while (any(act)) {
      vd sag, u0, u1, u2;
      vm miss;
      asphere_sag(s, r.x, r.y, sag, u0, u1, u2, miss);
      ok &= ~(act & miss);
      act &= ~miss;
      const vd ex = u0 / u2, ey = u1 / u2;
      nx = pick(act, ex, nx);
      ny = pick(act, ey, ny);
      // Rate at which the ray closes on the surface per unit of path: the direction times the
      // unnormalised normal (-dsag/dx, -dsag/dy, 1). The Newton step is the remaining height over
      // this rate, so a gap of 0.1 met at rate 1 moves the point by 0.1.
      const vd v = ex * r.k + ey * r.l + r.m;
      r.cosine = pick(act, v, r.cosine);
      act &= ~(vabs(v) < splat(1e-9));
      const vd step = (sag - r.z) / v;
      r.x = pick(act, r.x + step * r.k, r.x);
      r.y = pick(act, r.y + step * r.l, r.y);
      r.z = pick(act, r.z + step * r.m, r.z);
      r.segment = pick(act, r.segment + step, r.segment);
      // Tested after the move, so the last small step is still applied; the normal kept is the one
      // from just before it, less than 1e-9 of path away.
      act &= ~(vabs(step) < splat(1e-9));
      // Lanes still moving after 100 steps are given up, which also bounds the loop when a lane
      // never converges.
      if (any(act) && ++newton >= 100) {
        ok &= ~act;
        act = none();
      }
    }
    r.n0 = nx;
    r.n1 = ny;
    r.n2 = splat(1.0);
    r.len2 = nx * nx + ny * ny + splat(1.0);
  }

  // The closed-form intersection with the quadratic of s, as far as the single-ray step takes
  // it; the lanes without a root leave ok.
  [[gnu::always_inline]] static void meet_quadric(const batch_surface& s, ray_lanes& r, vm flip, vm& ok) {
    // Putting the ray into c (x x + y y + z z) + k z z - 2 z = 0 gives a t t - 2 b t + cq = 0 for
    // a direction of unit length. For c = 0.1, k = 0 and a ray along z from (1, 0, 0): a = 0.1, b
    // = 1, cq = 0.1, disc = 0.99 and t = 0.1 / 1.99499 = 0.050126, the sag at height 1.
    const vd qc = splat(s.c), qk = splat(s.k);
    const vd x = r.x, y = r.y, z = r.z, kk = r.k, ll = r.l, mm = r.m;
    vd a = qc;
    vd b = mm - qc * (kk * x + ll * y + mm * z);
    vd cq = qc * (x * x + y * y + z * z) - splat(2.0) * z;
    a = a + qk * mm * mm;
    b = b - qk * mm * z;
    cq = cq + qk * z * z;
    const vd disc = b * b - a * cq;
    ok &= ~(disc < splat(1e-16));
    vd root = lane_ops::root(disc);
    r.cosine = root;
    // Turning the root's sign selects the other crossing of the quadratic; cosine has already
    // taken the unsigned root.
    root = pick(flip, -root, root);
    const vd sum = b + root;
    // cq / sum and (b - root) / a are the same solution. The first form also holds as a goes to 0,
    // the second serves where sum is the smaller, and a lane with both divisors too small is
    // dropped.
    const vm first = vabs(sum) > vabs(a);
    const vm second = ~first & (vabs(a) > splat(1e-16));
    ok &= first | second;
    vd t = cq / sum;
    if (any(~first & ok)) t = pick(first, t, (b - root) / a);
    r.segment = t;
    r.x = x + t * kk;
    r.y = y + t * ll;
    r.z = z + t * mm;
    r.n0 = -qc * r.x;
    r.n1 = -qc * r.y;
    r.n2 = splat(1.0) - qc * r.z - qk * r.z;
    // Without a conic term this normal has unit length on the sphere by algebra, so exactly 1 is
    // set and the bending below skips its division by len2.
    r.len2 = s.k == 0.0 ? splat(1.0) : r.n0 * r.n0 + r.n1 * r.n1 + r.n2 * r.n2;
  }

  // Moves the lanes to z = 0. A ray almost parallel to the plane is kept only if it already lies
  // in it, with a step of 0; the quotient computed for such a lane is discarded by the pick.
  [[gnu::always_inline]] static void meet_plane(ray_lanes& r, vm& ok) {
    const vm grazing = vabs(r.m) < splat(1e-8);
    ok &= ~(grazing & (vabs(r.z) >= splat(1e-16)));
    const vd t = pick(grazing, splat(0.0), -r.z / r.m);
    r.cosine = r.m;
    r.segment = t;
    r.x = r.x + t * r.k;
    r.y = r.y + t * r.l;
    r.z = r.z + t * r.m;
    r.n0 = splat(0.0);
    r.n1 = splat(0.0);
    r.n2 = splat(1.0);
    r.len2 = splat(1.0);
  }

  // First-order renormalisation of the direction, as after every bending.
  [[gnu::always_inline]] static void renormalise(ray_lanes& r) {
    // Scaling by 1 + s / 2 approximates 1 / length for a length near 1: a squared length of 1.0002
    // gives s = -0.0002 and comes out at about 0.99999997.
    const vd s = splat(1.0) - (r.k * r.k + r.l * r.l + r.m * r.m);
    const vm off = s != splat(0.0);
    r.k = pick(off, r.k + r.k * s / splat(2.0), r.k);
    r.l = pick(off, r.l + r.l * s / splat(2.0), r.l);
    r.m = pick(off, r.m + r.m * s / splat(2.0), r.m);
  }

  // Carries one slice of the group forward surface by surface: a trial state n is moved, tested
  // and bent, then committed to r for the lanes that passed. The live lanes must all stand at the
  // same surface, since a single s serves them. Lanes outside live are computed too, so they need
  // valid wavelengths and index pointers; run fills them with copies of its first ray.
  static void step(const batch_table& table, batch_lanes& lanes, int first) {
    vm live = none();
    int s = 0;
    for (int i = 0; i < width; ++i) {
      if ((lanes.live & (1 << (first + i))) == 0) continue;
      live[i] = -1;
      s = lanes.surface[first + i];
    }
    if (!any(live)) return;
    ray_lanes r;
    r.x = load(lanes.pos[0] + first);
    r.y = load(lanes.pos[1] + first);
    r.z = load(lanes.pos[2] + first);
    r.k = load(lanes.dir[0] + first);
    r.l = load(lanes.dir[1] + first);
    r.m = load(lanes.dir[2] + first);
    r.segment = load(lanes.segment + first);
    r.opl = load(lanes.opl + first);
    r.chroma = load(lanes.chroma_path + first);
    r.cosine = load(lanes.cos_incidence + first);
    r.n0 = load(lanes.normal[0] + first);
    r.n1 = load(lanes.normal[1] + first);
    r.n2 = load(lanes.normal[2] + first);
    r.len2 = load(lanes.normal_len2 + first);
    r.bend = load(lanes.bend_term + first);

    vm turned = none();    // the lanes that run against their surfaces' z sense
    vm checking = none();  // the lanes whose apertures are tested
    const int* wavelength = lanes.wavelength + first;
    const double** index_in = lanes.index_in + first;
    bool one_wavelength = true;
    for (int i = 0; i < width; ++i) {
      turned[i] = lanes.reversed[first + i] != 0 ? -1 : 0;
      checking[i] = lanes.check_apertures[first + i] != 0 ? -1 : 0;
      one_wavelength = one_wavelength && wavelength[i] == wavelength[0];
    }

    while (any(live) && s < table.image && table.surfaces[s + 1].steppable) {
      const batch_surface& here = table.surfaces[s];
      const batch_surface& next = table.surfaces[s + 1];
      const int to = s + 1;
      ray_lanes n = r;
      vm ok = live;
      // On the step to surface 1 the segment already held is added to the new leg, but only after
      // opl and chroma have taken the new leg alone. That step also shifts no thickness, so the
      // point must already be given relative to surface 1.
      const vd seg0 = to == 1 ? r.segment : splat(0.0);
      if (to > 1) {
        n.z = n.z - splat(here.th);
        if (to == table.image) n.z = n.z - splat(table.image_th);
      }
      const vm flip = next.root_flip ? ~turned : turned;
      if (next.shape == batch_plane) {
        meet_plane(n, ok);
      } else if (next.c != 0.0) {
        meet_quadric(next, n, flip, ok);
      } else {
        // With no base curvature the ray goes to its point nearest the vertex: from (1, 0, -5)
        // along z, t is 5. For an asphere, Newton's method starts there and adds its steps to this
        // segment.
        const vd t = -(n.k * n.x + n.l * n.y + n.m * n.z);
        n.segment = t;
        n.x = n.x + t * n.k;
        n.y = n.y + t * n.l;
        n.z = n.z + t * n.m;
      }
      const vd aperture2 = splat(next.aperture2);
      if (next.shape == batch_asphere) {
        iterate_asphere(next, n, ok);
        // Unlike the test further down, this one ignores checking. A lane dropped here has not
        // failed yet: its state stays at the previous surface and the single-ray step decides.
        if (next.ap_check) ok &= ~(n.x * n.x + n.y * n.y > aperture2);
      }

      // The medium the lanes travelled in: most often one array at one wavelength.
      vd index = splat(1.0), spread = splat(0.0);
      // Kept apart from spread so that a lane in a null medium, which counts as index 1, leaves
      // its chromatic path untouched.
      vm spreads = none();
      bool shared = one_wavelength;
      for (int i = 1; i < width; ++i) shared = shared && index_in[i] == index_in[0];
      if (shared) {
        if (index_in[0] != nullptr) {
          index = splat(index_in[0][wavelength[0]]);
          if (table.chroma) {
            spread = splat(index_in[0][1] - index_in[0][2]);
            spreads = ~none();
          }
        }
      } else {
        for (int i = 0; i < width; ++i) {
          const double* in = index_in[i];
          if (in == nullptr) continue;
          index[i] = in[wavelength[i]];
          if (table.chroma) {
            spread[i] = in[1] - in[2];
            spreads[i] = -1;
          }
        }
      }
      const vm tested = next.ap_check ? checking : none();
      n.opl = n.opl + index * n.segment;
      n.chroma = pick(spreads, n.chroma + spread * n.segment, n.chroma);
      if (to == 1) n.segment = seg0 + n.segment;
      // A point exactly on the edge passes, as only a greater squared height is refused.
      ok &= ~(tested & (n.x * n.x + n.y * n.y > aperture2));

      const bool bends = to < table.image;
      if (bends) {
        // d is the direction times the normal and e the normal's squared length; dividing gamma by
        // e makes both bendings right for normals that are not of unit length.
        const vd d = n.k * n.n0 + n.l * n.n1 + n.m * n.n2;
        const vd e = n.len2;
        const vm unit = e != splat(1.0);
        if (next.mirror) {
          vd gamma = splat(2.0) * d;
          if (any(unit & ok)) gamma = pick(unit, gamma / e, gamma);
          n.bend = gamma;
          n.k = n.k - gamma * n.n0;
          n.l = n.l - gamma * n.n1;
          n.m = n.m - gamma * n.n2;
          renormalise(n);
        } else if (next.index_after == nullptr) {
          n.bend = splat(0.0);
        } else {
          vd after = splat(next.index_after[wavelength[0]]);
          if (!one_wavelength)
            for (int i = 1; i < width; ++i) after[i] = next.index_after[wavelength[i]];
          // Equal indices leave the direction untouched, free of rounding, and excuse the lane
          // from the disc test, which a grazing ray could otherwise fail.
          const vm same = index == after;
          const vd mu = index / after;
          // Vector form of Snell's law. From index 1 into 1.5 at normal incidence, mu = 0.6667,
          // disc = 1 and gamma = 0.3333, so the direction stays at 0.6667 + 0.3333 = 1. A negative
          // disc is total internal reflection, and the lane is dropped.
          const vd disc = mu * mu * (d * d - e) + e;
          ok &= same | (disc >= splat(1e-16));
          vd root = lane_ops::root(disc);
          // The root takes the sign of d * mu so that the ray leaves on the side it was heading
          // for, whichever way the normal points.
          root = pick(d * mu < splat(0.0), -root, root);
          vd gamma = root - d * mu;
          if (any(unit & ok)) gamma = pick(unit, gamma / e, gamma);
          ray_lanes bent = n;
          bent.k = mu * n.k + gamma * n.n0;
          bent.l = mu * n.l + gamma * n.n1;
          bent.m = mu * n.m + gamma * n.n2;
          renormalise(bent);
          n.k = pick(same, n.k, bent.k);
          n.l = pick(same, n.l, bent.l);
          n.m = pick(same, n.m, bent.m);
          n.bend = pick(same, splat(0.0), gamma);
        }
      }

      // Only passing lanes take the trial state; the others keep every figure of the previous
      // surface, from which the single-ray step can resume.
      r.x = pick(ok, n.x, r.x);
      r.y = pick(ok, n.y, r.y);
      r.z = pick(ok, n.z, r.z);
      r.k = pick(ok, n.k, r.k);
      r.l = pick(ok, n.l, r.l);
      r.m = pick(ok, n.m, r.m);
      r.segment = pick(ok, n.segment, r.segment);
      r.opl = pick(ok, n.opl, r.opl);
      r.chroma = pick(ok, n.chroma, r.chroma);
      r.cosine = pick(ok, n.cosine, r.cosine);
      r.n0 = pick(ok, n.n0, r.n0);
      r.n1 = pick(ok, n.n1, r.n1);
      r.n2 = pick(ok, n.n2, r.n2);
      r.len2 = pick(ok, n.len2, r.len2);
      r.bend = pick(ok, n.bend, r.bend);
      for (int i = 0; i < width; ++i) {
        if (ok[i] == 0) continue;
        const int lane = first + i;
        lanes.surface[lane] = to;
        // Set at the image as well, where index_in stays as it is: the measure reads index_prev
        // for the medium of the last leg.
        lanes.index_prev[lane] = lanes.index_in[lane];
        lanes.medium_prev[lane] = lanes.medium_in[lane];
        if (!bends) continue;
        if (next.mirror) {
          lanes.reversed[lane] ^= 1;
        } else {
          lanes.index_in[lane] = next.index_after;
          lanes.medium_in[lane] = next.transmission_after;
        }
      }
      // Stored for the whole slice, dropped lanes included, so a reader must stop at each lane's
      // own surface, as run does.
      if (lanes.trail != nullptr) {
        store(n.x, lanes.trail[to].x + first);
        store(n.y, lanes.trail[to].y + first);
      }
      // Register copy of the reversed flags flipped above; the two must change together, or the
      // next surface takes the wrong root.
      if (bends && next.mirror) turned ^= ok;
      live = ok;
      s = to;
    }
    // A lane halted by a surface that is not steppable keeps its live bit, so a set bit alone does
    // not mean the image was reached; run compares the surface as well.
    for (int i = 0; i < width; ++i)
      if (live[i] == 0) lanes.live &= ~(1 << (first + i));
    store(r.x, lanes.pos[0] + first);
    store(r.y, lanes.pos[1] + first);
    store(r.z, lanes.pos[2] + first);
    store(r.k, lanes.dir[0] + first);
    store(r.l, lanes.dir[1] + first);
    store(r.m, lanes.dir[2] + first);
    store(r.segment, lanes.segment + first);
    store(r.opl, lanes.opl + first);
    store(r.chroma, lanes.chroma_path + first);
    store(r.cosine, lanes.cos_incidence + first);
    store(r.n0, lanes.normal[0] + first);
    store(r.n1, lanes.normal[1] + first);
    store(r.n2, lanes.normal[2] + first);
    store(r.len2, lanes.normal_len2 + first);
    store(r.bend, lanes.bend_term + first);
  }
};

}  // namespace
