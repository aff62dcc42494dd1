#!/usr/bin/env python3
"""Spot of the singlet of singlet_spot.session, traced here from Snell's law alone.

Biconvex R +50 / -50, centre thickness 5, index 1.5, entrance beam radius 5 with the stop
on the first surface, object on the axis at infinity, image at the paraxial focus
49.152542 behind the second surface, wavelength 0.58756 um. The pupil lattice of d
divisions (the argument, 17.03 when none): lines and points at odd multiples of
round(16200 / d) lattice units (1/16200 of the pupil radius; 951 for 17.03) out to the
rim, points inside the unit circle traced, every ray of weight 1.

Prints the RMS spot in y, x and radially at the paraxial image, its best radial focus
shift and the radial RMS there, the Airy radius 0.60984 lambda / (n' rho) with rho the
largest pupil radius on the reference sphere (centred on the image point, through the exit
pupil) over its radius, and the wavefront on that sphere: its peak-to-valley and RMS error
and the Strehl ratio |mean exp(2 pi i W)|^2, each ray weighed by its share of the pupil disc
(the rays at the rim for the pupil out to it). Last the best wavefront focus: moving the
reference point by dz changes the wavefront at a point of the reference sphere by dz times
the z cosine e of the direction from the reference point to that point (index 1 behind the
lens, to first order), so the shift of least wavefront variance is the least-squares fit of
the wavefront to e, -cov(e, W) / var(e).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pupil_lattice import cell_share, lattice_points  # noqa: E402

R1, R2, T, N, EBR, WL = 50.0, -50.0, 5.0, 1.5, 5.0, 0.58756


def paraxial_back_focus():
    # y-nu trace of the marginal ray of height 1.
    y, nu = 1.0, 0.0
    nu = nu - y * (N - 1.0) / R1
    y = y + T * nu / N
    nu = nu - y * (1.0 - N) / R2
    return -y / nu


def exit_pupil_distance():
    # The stop (first vertex) seen through the second surface, from that surface.
    s = -T
    inv = N / s + (1.0 - N) / R2
    return 1.0 / inv


def refract(d, n, mu):
    # d unit direction, n unit normal facing the incoming ray, mu = n1 / n2.
    c = -(d[0] * n[0] + d[1] * n[1] + d[2] * n[2])
    k = 1.0 - mu * mu * (1.0 - c * c)
    f = mu * c - math.sqrt(k)
    return [mu * d[i] + f * n[i] for i in range(3)]


def sphere_hit(p, d, z_vertex, r):
    # Intersection with the sphere of radius r whose vertex is at z_vertex (nearest root).
    c = [0.0, 0.0, z_vertex + r]
    q = [p[i] - c[i] for i in range(3)]
    b = sum(q[i] * d[i] for i in range(3))
    cc = sum(v * v for v in q) - r * r
    t = -b - math.sqrt(b * b - cc) if r > 0 else -b + math.sqrt(b * b - cc)
    hit = [p[i] + t * d[i] for i in range(3)]
    normal = [(hit[i] - c[i]) / r for i in range(3)]
    if normal[2] > 0:
        normal = [-v for v in normal]
    return hit, normal


def distance(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3)))


def trace(x, y, image_z):
    # The image point, the direction after the lens and the optical path from the plane
    # z = -1 (a plane of the incoming wavefront) to the image point.
    p, d = [x, y, -1.0], [0.0, 0.0, 1.0]
    q, n = sphere_hit(p, d, 0.0, R1)
    path = distance(p, q)
    d = refract(d, n, 1.0 / N)
    p, n = sphere_hit(q, d, T, R2)
    path += N * distance(p, q)
    d = refract(d, n, N)
    t = (image_z - p[2]) / d[2]
    image = [p[i] + t * d[i] for i in range(3)]
    return image, d, path + t


def main():
    div = float(sys.argv[1]) if len(sys.argv) > 1 else 17.03
    bf = paraxial_back_focus()
    image_z = T + bf
    rays = [trace(px * EBR, py * EBR, image_z) for px, py in lattice_points(div)]
    count = len(rays)
    xs = [p[0] for p, _, _ in rays]
    ys = [p[1] for p, _, _ in rays]
    sx = [d[0] / d[2] for _, d, _ in rays]
    sy = [d[1] / d[2] for _, d, _ in rays]

    def mean(v):
        return sum(v) / count

    def cov(a, b):
        return mean([a[i] * b[i] for i in range(count)]) - mean(a) * mean(b)

    rms_y, rms_x = math.sqrt(cov(ys, ys)), math.sqrt(cov(xs, xs))
    focus = -(cov(xs, sx) + cov(ys, sy)) / (cov(sx, sx) + cov(sy, sy))
    at_focus = math.sqrt(cov(xs, xs) + cov(ys, ys) + 2 * focus * (cov(xs, sx) + cov(ys, sy))
                         + focus * focus * (cov(sx, sx) + cov(sy, sy)))
    radius = bf - exit_pupil_distance()
    centre = [0.0, 0.0, image_z]
    chief_path = trace(0.0, 0.0, image_z)[2] - radius
    rho2 = 0.0
    errors = []
    cosines = []
    for p, d, path in rays:
        q = [centre[i] - p[i] for i in range(3)]
        b = sum(q[i] * d[i] for i in range(3))
        s = sum(v * v for v in q) - radius * radius
        t = -b + math.sqrt(b * b - s)
        on = [p[i] - t * d[i] for i in range(3)]
        rho2 = max(rho2, on[0] ** 2 + on[1] ** 2)
        # Optical path difference on the reference sphere, in waves.
        errors.append((chief_path - (path - t)) * 1000.0 / WL)
        cosines.append((on[2] - centre[2]) / radius)
    rho = math.sqrt(rho2) / radius
    airy = 0.00060984 * WL / rho
    print(f"rays {count}")
    print(f"rms y {rms_y:.6f} x {rms_x:.6f} r {math.hypot(rms_y, rms_x):.6f}")
    print(f"best radial focus shift {focus:.6f} rms r there {at_focus:.6f}")
    print(f"airy radius {airy:.6f}")
    mean_error = sum(errors) / count
    rms_error = math.sqrt(sum((e - mean_error) ** 2 for e in errors) / count)
    # Each ray stands for its share of the pupil disc in the phasor sum.
    shares = [cell_share(px, py, div) for px, py in lattice_points(div)]
    re = sum(s * math.cos(2 * math.pi * e) for s, e in zip(shares, errors))
    im = sum(s * math.sin(2 * math.pi * e) for s, e in zip(shares, errors))
    print(f"wavefront about the paraxial image: P-V {max(errors) - min(errors):.6f} waves,"
          f" RMS {rms_error:.6f} waves, Strehl ratio {(re * re + im * im) / sum(shares) ** 2:.6f}")
    wavefront_focus = -cov(cosines, errors) / cov(cosines, cosines) * WL / 1000.0
    print(f"best wavefront focus shift {wavefront_focus:.6f}")


if __name__ == "__main__":
    main()
