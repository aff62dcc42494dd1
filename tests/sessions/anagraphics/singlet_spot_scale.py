#!/usr/bin/env python3
"""Automatic scales of the spot display of the singlet of ../analysis/singlet_spot.py.

The rays are those of singlet_spot.py (its lattice of 17.03 divisions, traced from Snell's
law); each is followed from the paraxial image plane to the plane moved by the focus shift
along the axis. The spot display measures the rays from their centroid (on the axis, by
symmetry) and scales its square to the 1-2-5 number at or above the largest |x| or |y|.
Prints, for each focus shift given (0 when none), the largest offset and that scale; then
the same at the paraxial image for a field of 3 degrees (the lens's ANG 3 at FBY 1), its
rays parallel and spread over the same lattice on the plane of the first vertex, where the
stop lies.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, ".."), os.path.join(here, "..", "analysis")]
import singlet_spot as s  # noqa: E402
from pupil_lattice import lattice_points  # noqa: E402


def trace_field(x, y, image_z, degrees):
    # The ray through (x, y) on the plane of the first vertex, inclined in y.
    d = [0.0, math.sin(math.radians(degrees)), math.cos(math.radians(degrees))]
    p = [x - d[0], y - d[1], -d[2]]
    q, n = s.sphere_hit(p, d, 0.0, s.R1)
    d = s.refract(d, n, 1.0 / s.N)
    p, n = s.sphere_hit(q, d, s.T, s.R2)
    d = s.refract(d, n, s.N)
    t = (image_z - p[2]) / d[2]
    return [p[i] + t * d[i] for i in range(3)], d


def rays(degrees=0.0, div=17.03):
    image_z = s.T + s.paraxial_back_focus()
    out = []
    for px, py in lattice_points(div):
        p, d = trace_field(px * s.EBR, py * s.EBR, image_z, degrees)
        out.append((p[0], p[1], d[0] / d[2], d[1] / d[2]))
    return out


def nice(t):
    v, p = max(t, 1e-40), 1.0
    while v > 10:
        v, p = v * 0.1, p * 10
    while v <= 1:
        v, p = v * 10, p * 0.1
    return p * (2 if v <= 2 else 5 if v <= 5 else 10)


def largest_offset(traced, z):
    xs = [x + z * sx for x, _, sx, _ in traced]
    ys = [y + z * sy for _, y, _, sy in traced]
    cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
    return max(max(abs(x - cx) for x in xs), max(abs(y - cy) for y in ys))


def main():
    traced = rays()
    for z in [float(a) for a in sys.argv[1:]] or [0.0]:
        t = largest_offset(traced, z)
        print(f"focus {z:g}: largest offset {t:.6f}, scale {nice(t):g}")
    t = largest_offset(rays(3.0), 0.0)
    print(f"field 3 degrees: largest offset {t:.6f}, scale {nice(t):g}")


if __name__ == "__main__":
    main()
