#!/usr/bin/env python3
"""The wavefront step between neighbouring lattice rays and pupil samples of the singlet of
under_sampled_singlet.session, worked out apart from the program, against the lattices and
counts the session's log holds.

Usage: under_sampled_singlet.py log   (in the run folder; log is the session's output log)

The singlet (RD 100 / -100, TH 5, index 1.5168, EBR 8, image at the paraxial focus) is traced
here with Snell's law, rays parallel to the axis; the wavefront is the optical path to the
sphere about the paraxial focus through the paraxial exit pupil, less the axial ray's. The
lattice of d grid divisions puts its points at the odd multiples of N = round(16200 / d) of
the 16200 units to the rim, inside the rim; neighbours along a line are 2N apart. An FFT
pupil of m samples across puts its samples at the cell centres -1 + (2j + 1) / m of the
pupil radius, inside the disc. The largest change between neighbours (the wavefront is
symmetric, so no tilt to take off) must be within half a wave on every lattice the log says
a result was refined to and for every count of samples across it advises, and above half a
wave on the lattices and samples it warns of.
"""
import math
import re
import sys

N_GLASS, EBR = 1.5168, 8.0
WAVELENGTH = 0.58756e-3  # mm


def trace(h):
    """Optical path from the plane of the first vertex to the image plane, point and direction."""
    # first surface: sphere of radius 100 centred at z = 100
    z = 100 - math.sqrt(100 * 100 - h * h)
    path = z
    normal = (0.0, -h / 100, (100 - z) / 100)
    d = refract((0.0, 0.0, 1.0), normal, 1.0, N_GLASS)
    p = (0.0, h, z)
    # second surface: radius -100 centred at z = 5 - 100
    c = (0.0, 0.0, 5.0 - 100.0)
    s = sphere_hit(p, d, c, 100.0, far=True)
    p = tuple(a + s * b for a, b in zip(p, d))
    path += N_GLASS * s
    normal = tuple((a - b) / 100.0 for a, b in zip(p, c))
    d = refract(d, normal, N_GLASS, 1.0)
    return p, d, path


def refract(d, m, n1, n2):
    if sum(a * b for a, b in zip(d, m)) > 0:
        m = tuple(-c for c in m)
    mu = n1 / n2
    ci = -sum(a * b for a, b in zip(d, m))
    ct = math.sqrt(1 - mu * mu * (1 - ci * ci))
    return tuple(mu * a + (mu * ci - ct) * b for a, b in zip(d, m))


def sphere_hit(p, d, c, r, far):
    oc = tuple(a - b for a, b in zip(p, c))
    b = sum(a * e for a, e in zip(oc, d))
    q = sum(a * a for a in oc) - r * r
    return -b + (1 if far else -1) * math.sqrt(b * b - q)


def paraxial_focus():
    """Image distance from the second vertex and exit pupil distance (the first surface is
    the stop) by paraxial traces."""
    y, nu = 1.0, 0.0
    nu -= y * (N_GLASS - 1) / 100
    y += 5 * nu / N_GLASS
    nu -= y * (1 - N_GLASS) / -100
    image = -y / nu
    y, nu = 0.0, 1.0  # from the stop's centre
    y += 5 * nu / N_GLASS
    nu -= y * (1 - N_GLASS) / -100
    return image, -y / nu


def wavefront(rho, z_image, z_pupil):
    p, d, path = trace(rho * EBR)
    t = (z_image - p[2]) / d[2]
    image = tuple(a + t * b for a, b in zip(p, d))
    centre = (0.0, 0.0, z_image)
    radius = z_image - z_pupil
    oc = tuple(a - b for a, b in zip(image, centre))
    b = sum(a * e for a, e in zip(oc, d))
    back = b + math.sqrt(b * b - (sum(a * a for a in oc) - radius * radius))
    return (path + t - back) / WAVELENGTH


def largest_step(d, z_image, z_pupil):
    half = round(16200 / d)
    places = [m * half for m in range(-int(16200 / half) - 1, int(16200 / half) + 2) if m % 2]
    w0 = wavefront(0.0, z_image, z_pupil)
    cache = {}

    def w(x, y):
        r = math.hypot(x, y) / 16200
        if r not in cache:
            cache[r] = wavefront(r, z_image, z_pupil) - w0
        return cache[r]

    step = 0.0
    for y in places:
        row = [x for x in places if x * x + y * y <= 16200 * 16200]
        for a, b in zip(row, row[1:]):
            step = max(step, abs(w(a, y) - w(b, y)))
    return step


def fft_step(m, z_image, z_pupil):
    places = [-1 + (2 * j + 1) / m for j in range(m)]
    w0 = wavefront(0.0, z_image, z_pupil)
    step = 0.0
    for y in places:
        row = [x for x in places if x * x + y * y <= 1]
        values = [wavefront(math.hypot(x, y), z_image, z_pupil) - w0 for x in row]
        step = max([step] + [abs(a - b) for a, b in zip(values, values[1:])])
    return step


def main():
    image, pupil = paraxial_focus()
    z_image, z_pupil = 5 + image, 5 + pupil
    with open(sys.argv[1], errors="replace") as f:
        log = f.read()
    for d in (17.03, 64):
        step = largest_step(d, z_image, z_pupil)
        print(f"grid {d:g}: the wavefront turns by up to {step:.2f} waves between neighbouring rays")
    refined = sorted({int(d) for d in re.findall(r"Pupil lattice refined to (\d+) grid divisions", log)})
    steps = [largest_step(d, z_image, z_pupil) for d in refined]
    print(f"refined to {refined}: every step within half a wave: {all(s <= 0.5 for s in steps)}")
    warned = re.findall(r"Pupil grid too coarse: (\d+) samples across, steps of up to ([\d.]+) waves; "
                        r"use grid size (\d+) with (\d+) samples across", log)
    for m, shown, grid, wanted in sorted(set(warned)):
        at, advised = fft_step(int(m), z_image, z_pupil), fft_step(int(wanted), z_image, z_pupil)
        print(f"{m} samples across: step {at:.2f} (the log {shown}, within 3 %: {abs(at / float(shown) - 1) < 0.03}); "
              f"the advised {wanted} on grid {grid}: within half a wave: {advised <= 0.5}, "
              f"at most half the grid: {2 * int(wanted) <= int(grid)}")


if __name__ == "__main__":
    main()
