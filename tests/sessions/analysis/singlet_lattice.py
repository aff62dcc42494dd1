#!/usr/bin/python3
"""Spot and wavefront of the singlet of singlet_lattice.session, from Snell's law alone.

Biconvex R +100 / -100, centre thickness 5, index 1.5, entrance beam radius 10 with the stop
on the first surface, object on the axis at infinity, image at the paraxial focus, one
wavelength 0.58756 um. Needs numpy (/usr/bin/python3).

For each number d of grid divisions given (17 100 689 690 1000 2500 3000 5000 when none):
the pupil lattice of d divisions, lines and points at the odd multiples of N = round(16200 / d)
lattice units (1/16200 of the pupil radius) out to the rim, as many on each side of the axis,
the points inside the unit circle traced, every ray of weight 1. Printed per d: N, the
outermost line as a fraction of the pupil radius, the rays, the RMS spot in y, x and radially
about the centroid at the paraxial image, the centroid in y, and the wavefront's RMS error in
waves on the reference sphere about the paraxial image point (through the exit pupil).

Last the continuum, the same figures averaged over the whole pupil disc (Gauss-Legendre in
the squared pupil radius, the lens being round), which a fine lattice should approach.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pupil_lattice import UNIT, lattice_lines  # noqa: E402

R1, R2, T, N_GLASS, EBR, WL = 100.0, -100.0, 5.0, 1.5, 10.0, 0.58756


def paraxial_back_focus():
    y, nu = 1.0, 0.0
    nu -= y * (N_GLASS - 1.0) / R1
    y += T * nu / N_GLASS
    nu -= y * (1.0 - N_GLASS) / R2
    return -y / nu


def exit_pupil_distance():
    # The stop (first vertex) seen through the second surface, from that surface.
    return 1.0 / (N_GLASS / -T + (1.0 - N_GLASS) / R2)


def sphere_hit(p, d, z_vertex, r):
    c = np.array([0.0, 0.0, z_vertex + r])
    q = p - c
    b = np.einsum("ij,ij->i", q, d)
    cc = np.einsum("ij,ij->i", q, q) - r * r
    root = np.sqrt(b * b - cc)
    t = -b - root if r > 0 else -b + root
    hit = p + t[:, None] * d
    normal = (hit - c) / r
    normal *= -np.sign(normal[:, 2])[:, None]
    return hit, normal, t


def refract(d, n, mu):
    c = -np.einsum("ij,ij->i", d, n)
    k = 1.0 - mu * mu * (1.0 - c * c)
    return mu * d + (mu * c - np.sqrt(k))[:, None] * n


def trace(x, y):
    """Image points, directions after the lens and optical paths from the plane z = -1."""
    p = np.stack([x, y, np.full_like(x, -1.0)], axis=1)
    d = np.tile([0.0, 0.0, 1.0], (len(x), 1))
    q, n, t1 = sphere_hit(p, d, 0.0, R1)
    d = refract(d, n, 1.0 / N_GLASS)
    p2, n, t2 = sphere_hit(q, d, T, R2)
    d = refract(d, n, N_GLASS)
    return p2, d, t1 + N_GLASS * t2


def figures(px, py, weights):
    """RMS y, x and radial about the centroid, centroid y and wavefront RMS (waves)."""
    back = paraxial_back_focus()
    image_z = T + back
    radius = back - exit_pupil_distance()
    p, d, path = trace(px * EBR, py * EBR)
    t = (image_z - p[:, 2]) / d[:, 2]
    xs, ys = p[:, 0] + t * d[:, 0], p[:, 1] + t * d[:, 1]
    w = weights / weights.sum()

    def var(v):
        return np.sum(w * v * v) - np.sum(w * v) ** 2

    # The path to the reference sphere about the image point, against the chief ray's.
    centre = np.array([0.0, 0.0, image_z])
    q = centre - p
    b = np.einsum("ij,ij->i", q, d)
    s = np.einsum("ij,ij->i", q, q) - radius * radius
    to_sphere = -b + np.sqrt(b * b - s)
    chief = trace(np.zeros(1), np.zeros(1))
    chief_path = chief[2][0] + (image_z - chief[0][0, 2]) - radius
    wave = (chief_path - (path - to_sphere)) * 1000.0 / WL
    return np.sqrt(var(ys)), np.sqrt(var(xs)), np.sqrt(var(xs) + var(ys)), np.sum(w * ys), np.sqrt(var(wave))


def lattice_figures(divisions):
    half, places = lattice_lines(divisions)
    coords = np.array(places)
    rows = []
    for y in coords:
        x = coords[(coords * coords + y * y) <= UNIT * UNIT]
        rows.append((x, np.full_like(x, y)))
    lx = np.concatenate([r[0] for r in rows]) / UNIT
    ly = np.concatenate([r[1] for r in rows]) / UNIT
    return half, coords[-1] / UNIT, len(lx), figures(lx, ly, np.ones_like(lx))


def continuum_figures():
    # Mean over the disc: uniform in t = rho squared and in the azimuth.
    nodes, weights = np.polynomial.legendre.leggauss(400)
    rho = np.sqrt(0.5 * (nodes + 1.0))
    angles = (np.arange(64) + 0.5) * 2.0 * np.pi / 64
    px = (rho[:, None] * np.sin(angles)[None, :]).ravel()
    py = (rho[:, None] * np.cos(angles)[None, :]).ravel()
    return figures(px, py, np.repeat(weights, len(angles)))


def main():
    counts = [float(v) for v in sys.argv[1:]] or [17, 100, 689, 690, 1000, 2500, 3000, 5000]
    print("divisions     N   rim  rays(full pupil)   RMS y     RMS x     RMS R   centroid y  wavefront RMS")
    for d in counts:
        half, rim, rays, (ry, rx, rr, cy, wr) = lattice_figures(d)
        print(f"{d:9g} {half:5d} {rim:.4f} {rays:10d}  {ry:.6f}  {rx:.6f}  {rr:.6f}  {cy:9.2e}   {wr:.6f}")
    ry, rx, rr, cy, wr = continuum_figures()
    print(f"continuum                          {ry:.6f}  {rx:.6f}  {rr:.6f}  {cy:9.2e}   {wr:.6f}")


if __name__ == "__main__":
    main()
