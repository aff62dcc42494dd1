#!/usr/bin/env python3
"""The spots of field_spots.session's singlet, traced here from Snell's law alone: R +50/-50,
centre thickness 5, index 1.5, entrance beam radius 5 with the stop on the first surface,
field angle 5 degrees, the image plane 48 behind the lens. An object point FBY lies at the
field angle whose tangent is FBY times that of 5 degrees; its rays cross the first vertex's
plane at the points of the pupil lattice of 17.03 divisions (../pupil_lattice.py). For FBY
0, 0.7 and 1 it prints the radial RMS size of the spot about its centroid, and the shift of
the image plane that makes it least (the least squares of the straight rays beyond the lens,
exact) with the size there."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "analysis"))
sys.path.insert(0, os.path.join(HERE, ".."))
from pupil_lattice import lattice_points  # noqa: E402
from singlet_spot import EBR, N, R1, R2, T, refract, sphere_hit  # noqa: E402

FIELD_ANGLE, IMAGE_DISTANCE, DIVISIONS = 5.0, 48.0, 17.03


def spot(fby):
    t = fby * math.tan(math.radians(FIELD_ANGLE))
    direction = [0.0, t / math.sqrt(1 + t * t), 1 / math.sqrt(1 + t * t)]
    image_z = T + IMAGE_DISTANCE
    points, slopes = [], []
    for px, py in lattice_points(DIVISIONS):
        # From the plane z = -1, through (x, y) on the first vertex's plane.
        p = [px * EBR, py * EBR - direction[1] / direction[2], -1.0]
        q, normal = sphere_hit(p, direction, 0.0, R1)
        d = refract(direction, normal, 1.0 / N)
        p, normal = sphere_hit(q, d, T, R2)
        d = refract(d, normal, N)
        s = (image_z - p[2]) / d[2]
        points.append((p[0] + s * d[0], p[1] + s * d[1]))
        slopes.append((d[0] / d[2], d[1] / d[2]))
    n = len(points)

    def cov(a, b):
        ma, mb = sum(a) / n, sum(b) / n
        return sum((a[i] - ma) * (b[i] - mb) for i in range(n)) / n

    x, y = [p[0] for p in points], [p[1] for p in points]
    sx, sy = [s[0] for s in slopes], [s[1] for s in slopes]
    linear, square = cov(x, sx) + cov(y, sy), cov(sx, sx) + cov(sy, sy)
    shift = -linear / square
    return (math.sqrt(cov(x, x) + cov(y, y)), shift,
            math.sqrt(cov(x, x) + cov(y, y) + 2 * shift * linear + shift * shift * square))


if __name__ == "__main__":
    for fby in (0.0, 0.7, 1.0):
        rms, shift, least = spot(fby)
        print(f"FBY {fby}: RMS {rms:.6f}; least {least:.6f} at the image distance {IMAGE_DISTANCE + shift:.6f}")
