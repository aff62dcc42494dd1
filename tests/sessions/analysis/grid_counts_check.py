#!/usr/bin/env python3
"""The diffraction figures of two sample lenses on the axis, worked out apart from the
program, against what a session printed at several grid counts.

Usage: grid_counts_check.py log lens...   (in the run folder; log is the session's output log)

Each lens (cooke_triplet, tessar) is traced by traced_pupil.py at the first wavelength
(0.58756 um), rays parallel to the axis at heights rho x EBR. The wavefront is the optical
path to the reference sphere about the axial image point (radius the paraxial exit pupil's
distance), less the axial ray's. With p(rho) the ray's height on that sphere:

- the MTF is the autocorrelation of the pupil function over the sphere's coordinates,
  sheared by wavelength x R x frequency / n, the amplitude carrying the entrance pupil's
  uniform light across (Gauss-Legendre over the overlap of the two discs);
- the cutoff is 2 n p(1) / (wavelength R), 2 NA / wavelength;
- the intensity about the image point is |2 int exp(i k W) J0(k n r p / R) rho d rho|^2, and the
  encircled energy is that sampled and summed in rings as the program's patch does.

The log holds, after a line "grid <d> <lens>", the program's transfer-function table and its
diffraction encircled-energy table at that grid count. Every MTF, cutoff and energy fraction
is compared with the figure worked out here (tolerances below).
"""
import math
import os
import re
import sys

import numpy as np
from scipy.special import j0

from traced_pupil import Lens, Pupil

WAVELENGTH = 0.58756  # micrometres
# The lattice samples the wavefront only at its points: at 17 lines the last point of a line
# stands up to 0.12 of the radius inside the rim, where the wavefront turns fastest (the Cooke
# triplet's rises 0.3 waves over its outer fifth). The program carries each line on to the rim
# by a fit of the whole pupil's wavefront, weighs each sample of the overlap by the overlap's
# height over it, samples the overlap four times per spacing along the row and takes each
# sample's mean phasor over its length and over its band's height. The MTF then lies within
# 1 % of the figure here at every count for both lenses (the Tessar's far steeper wavefront
# leaves it up to 0.9 % at 120 cycles/mm, where its MTF is 0.12), both within 0.5 % at 64; the
# energies within 2 %.
COARSE_TOLERANCE = {"cooke_triplet": 0.01, "tessar": 0.01}
FINE_COUNT = 64
FINE_TOLERANCE = 0.005
ENERGY_TOLERANCE = 0.02


def pupil_function(lens_name):
    """Pupil fractions rho, the wavefront W there (lens units) less the axial ray's, the
    heights p on the reference sphere, its radius R and the image-space index n'."""
    pupil = Pupil(Lens(lens_name, WAVELENGTH), 0.0, None)
    rho = np.linspace(0.0, 1.0, 401)
    q, w, _ = pupil.sphere(np.zeros_like(rho), rho)
    radius = pupil.reference["radius"]
    return rho, w - w[0], q[:, 1] * radius, radius, pupil.n_image


def mtf(rho, w, p, radius, n_image, frequencies):
    """The MTF along one direction at the frequencies (cycles per mm), and the cutoff."""
    k = 2 * math.pi / (WAVELENGTH * 1e-3)
    top = p[-1]
    cutoff = 2 * n_image * top / (WAVELENGTH * 1e-3 * radius)
    # On the sphere: the wavefront and the amplitude against the height there.
    w_of = lambda r: np.interp(r, p, w)
    drho_dp = np.gradient(rho, p, edge_order=2)
    dens = np.where(p > 0, rho * drho_dp / np.where(p > 0, p, 1), drho_dp ** 2)
    dens[0] = drho_dp[0] ** 2
    amp_of = lambda r: np.sqrt(np.interp(r, p, dens))
    nodes, weights = np.polynomial.legendre.leggauss(200)
    out = []
    for f in frequencies:
        s = WAVELENGTH * 1e-3 * radius * f / n_image / 2  # half shear on the sphere
        if s >= top:
            out.append(0.0)
            continue
        total = 0.0 + 0.0j
        ymax = math.sqrt(top * top - s * s)
        for yn, yw in zip(nodes, weights):
            theta = yn * math.pi / 2
            y = ymax * math.sin(theta)
            jac = ymax * math.cos(theta) * math.pi / 2
            c = math.sqrt(max(0.0, top * top - y * y)) - s
            if c <= 0:
                continue
            x = c * nodes
            r1 = np.hypot(x - s, y)
            r2 = np.hypot(x + s, y)
            v = amp_of(r1) * amp_of(r2) * np.exp(1j * k * (w_of(r1) - w_of(r2)))
            total += yw * jac * c * (weights @ v)
        area = 0.0
        for yn, yw in zip(nodes, weights):
            theta = yn * math.pi / 2
            y = top * math.sin(theta)
            jac = top * math.cos(theta) * math.pi / 2
            c = math.sqrt(max(0.0, top * top - y * y))
            x = c * nodes
            area += yw * jac * c * (weights @ amp_of(np.hypot(x, y)) ** 2)
        out.append(abs(total) / area)
    return out, cutoff


def intensities(rho, w, p, radius, n_image, r):
    """The intensity at distances r from the image point, 1 at a perfect focus."""
    k = 2 * math.pi / (WAVELENGTH * 1e-3)
    nodes, weights = np.polynomial.legendre.leggauss(400)
    f = 0.5 * (nodes + 1)
    field = weights * f * np.exp(1j * k * np.interp(f, rho, w))
    bessel = j0(k * n_image * np.outer(r, np.interp(f, rho, p)) / radius)
    return np.abs(bessel @ field) ** 2


def encircled(rho, w, p, radius, n_image, side, samples):
    """The program's patch: cell centres of samples x samples, rings of side / samples."""
    m = samples // 2
    step = side / samples
    half = side / 2
    centres = -half + (np.arange(samples) + 0.5) * step
    d2 = (centres[:, None] ** 2 + centres[None, :] ** 2).ravel()
    values = intensities(rho, w, p, radius, n_image, np.sqrt(d2))
    total = values.sum()
    bounds = (np.arange(m + 1) * step) ** 2
    # the ring of a sample: the largest j below m whose radius it passes, then one out
    ring = np.clip(np.searchsorted(bounds, d2, side="left"), 1, m)
    inside = d2 < half * half
    rings = np.bincount(ring[inside], weights=values[inside], minlength=m + 1)
    return [(j * step, rings[1:j + 1].sum() / total) for j in range(1, m + 1)]


def numbers(line):
    return [float(v) if v != "--" else 0.0 for v in line.split()]


def program_blocks(log):
    """Per lens, per (grid count, direction): the MTF rows, the cutoff and the energy rows."""
    blocks = {}
    current = None
    with open(log) as f:
        for line in f:
            m = re.match(r"grid (\S+) (\S+) (\d) ([\d.]+) (\d+)", line)
            if m:
                current = blocks.setdefault(m.group(2), {}).setdefault((float(m.group(1)), int(m.group(3))), {
                    "mtf": [], "cutoff": None, "energy": [], "side": float(m.group(4)),
                    "samples": int(m.group(5))})
                continue
            if current is None:
                continue
            words = line.split()
            if line.startswith("Cutoff frequency"):
                current["cutoff"] = float(words[-1])
            elif len(words) == 5 and words[0].isdigit():
                v = numbers(line)
                current["mtf"].append((v[1], v[2]))
            elif len(words) == 2 and all(re.match(r"^(--|-?[\d.]+)$", v) for v in words):
                v = numbers(line)
                current["energy"].append((v[0], v[1]))
    return blocks


def main():
    log, lenses = sys.argv[1], sys.argv[2:]
    blocks = program_blocks(log)
    for lens in lenses:
        rho, w, p, radius, n_image = pupil_function(lens)
        runs = blocks[lens]
        first = next(iter(runs.values()))
        frequencies = [f for f, _ in first["mtf"] if f > 0]
        reference, cutoff = mtf(rho, w, p, radius, n_image, frequencies)
        energy = encircled(rho, w, p, radius, n_image, first["side"], first["samples"])
        worst = {"mtf": {}, "cutoff": 0.0, "energy": 0.0}
        for (d, _), run in runs.items():
            got = dict(run["mtf"])
            for f, r in zip(frequencies, reference):
                worst["mtf"][d] = max(worst["mtf"].get(d, 0.0), abs(got[f] - r) / r)
            worst["cutoff"] = max(worst["cutoff"], abs(run["cutoff"] - cutoff) / cutoff)
            # the first ring holds a few samples of the patch only: from the second on
            for (_, e_p), (_, e_r) in list(zip(run["energy"][1:], energy))[1:]:
                worst["energy"] = max(worst["energy"], abs(e_p - e_r) / e_r)
        counts = sorted(worst["mtf"])
        fine = [d for d in counts if d >= FINE_COUNT]
        print(f"{lens}: grid counts {' '.join(f'{d:g}' for d in counts)}, x and y")
        print("  MTF " + " ".join(f"{f:g}:{r:.3f}" for f, r in zip(frequencies, reference)))
        coarse = COARSE_TOLERANCE[lens]
        print(f"  every count within {coarse:.1%}: {max(worst['mtf'].values()) < coarse}, "
              f"{FINE_COUNT} within {FINE_TOLERANCE:.1%}: {max(worst['mtf'][d] for d in fine) < FINE_TOLERANCE}")
        print(f"  cutoff 2 NA / wavelength {cutoff:.1f}, every count within 0.1 %: {worst['cutoff'] < 0.001}")
        print("  encircled energy " + " ".join(f"{r:.3f}:{e:.3f}" for r, e in energy[1::2]) +
              f", every count within {ENERGY_TOLERANCE:.0%}: {worst['energy'] < ENERGY_TOLERANCE}")
        if os.environ.get("GRID_CHECK_VERBOSE"):
            print(worst)


if __name__ == "__main__":
    main()
