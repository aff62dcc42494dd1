#!/usr/bin/env python3
"""The diffraction MTF of two sample lenses off the axis and at every wavelength, worked out
apart from the program; writes field_mtf_reference.txt, which field_mtf_check.py holds the
session field_mtf against.

Usage: field_mtf_reference.py [out]   (a few minutes; run again only when a lens changes)

Method, for each lens, object point (FBY 0, 0.7, 1), wavelength and direction:

- The lens, its rays, the chief ray, the reference sphere and the wavefront W over the pupil
  coordinate q are traced_pupil.py's; the rays that pass are the vignetted beam. The
  reference sphere is the first wavelength's for all three.
- The pupil function is tabulated on a square lattice in q: each node's pupil point is found
  by Newton's method on the trace itself, and its amplitude carries the entrance pupil's even
  light across (the square root of the inverse Jacobian of q against the pupil point).
- The OTF at frequency f is the sum over the lattice of P(q) P*(q - s) over the sum of |P|^2,
  with the shear s = wavelength f / n' along x or y; the lattice's spacing divides the shear of
  the frequency step, so every shear is a whole number of nodes. The polychromatic OTF is the
  weighted mean of the wavelengths' complex OTFs about the one centre.
- The cutoff is n' times the width of the passing beam in q along the direction, over the
  wavelength: 2 NA / wavelength of the pupil that passes (its edges found by bisection).

Convergence: the whole table is worked out at two lattice spacings, 16 and 32 nodes to the
shear of the frequency step (the pupil about 300 and 600 nodes across); the file gives the
finer figure and, per lens, the largest difference between the two.
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

from traced_pupil import LENSES, Lens, Pupil  # noqa: E402

WAVELENGTHS = (0.58756, 0.48613, 0.65627)  # micrometres, weights 1 1 1
FIELDS = (0.0, 0.7, 1.0)
FREQUENCY_STEP = 20.0
FREQUENCIES = [FREQUENCY_STEP * i for i in range(1, 11)]  # cycles per mm


def beam_width(pupil, inside, ax, ay, direction):
    """The width of the passing beam in q along x (direction 0) or y: each lattice line's
    first and last passing node, its edges found by bisection between them and their outer
    neighbours, the widest spread of the edges over the lines."""
    grid = inside if direction == 0 else inside.T
    along, across = (ax, ay) if direction == 0 else (ay, ax)
    lines = [i for i in range(grid.shape[0]) if grid[i].any()]
    lows, highs = [], []
    for sign, out in ((-1, lows), (1, highs)):
        inner, outer, at = [], [], []
        for i in lines:
            places = np.nonzero(grid[i])[0]
            j = places[0] if sign < 0 else places[-1]
            inner.append(along[j])
            outer.append(along[j] + sign * (along[1] - along[0]))
            at.append(across[i])
        inner, outer, at = np.array(inner), np.array(outer), np.array(at)
        for _ in range(30):
            middle = 0.5 * (inner + outer)
            qx, qy = (middle, at) if direction == 0 else (at, middle)
            px, py, _ = pupil.invert(qx, qy)
            _, _, ok = pupil.sphere(px, py)
            inner = np.where(ok, middle, inner)
            outer = np.where(ok, outer, middle)
        out.extend(0.5 * (inner + outer))
    return max(highs) - min(lows)


def otf(lens_name, field, wavelength_index, reference, spacing_per_step):
    """The complex OTF along x and y at FREQUENCIES, and the cutoffs along x and y."""
    wavelength = WAVELENGTHS[wavelength_index]
    lens = Lens(lens_name, wavelength)
    pupil = Pupil(lens, field, reference)
    wl_mm = wavelength * 1e-3
    delta = wl_mm * FREQUENCY_STEP / pupil.n_image / spacing_per_step
    g = np.linspace(-1, 1, 81)
    gx, gy = np.meshgrid(g, g)
    q, _, ok = pupil.sphere(gx.ravel(), gy.ravel())
    lo, hi = q[ok].min(axis=0) - 4 * delta, q[ok].max(axis=0) + 4 * delta
    ax = np.arange(math.floor(lo[0] / delta), math.ceil(hi[0] / delta) + 1) * delta
    ay = np.arange(math.floor(lo[1] / delta), math.ceil(hi[1] / delta) + 1) * delta
    qx, qy = np.meshgrid(ax, ay)
    px, py, jac = pupil.invert(qx.ravel(), qy.ravel())
    _, w, inside = pupil.sphere(px, py)
    k = 2 * math.pi / wl_mm
    field_p = np.where(inside, np.exp(1j * k * (w - np.where(inside, w, 0).max())) / np.sqrt(jac), 0)
    field_p = field_p.reshape(qx.shape)
    norm = np.sum(np.abs(field_p) ** 2)
    out = {}
    for direction in (0, 1):
        values = []
        for i in range(1, len(FREQUENCIES) + 1):
            shift = i * spacing_per_step
            if direction == 0:
                a, b = field_p[:, shift:], field_p[:, :-shift]
            else:
                a, b = field_p[shift:, :], field_p[:-shift, :]
            values.append(np.sum(a * np.conj(b)) / norm if shift < field_p.shape[1 - direction] else 0j)
        out[direction] = values
    inside = inside.reshape(qx.shape)
    cutoffs = [pupil.n_image * beam_width(pupil, inside, ax, ay, direction) / wl_mm for direction in (0, 1)]
    return out, cutoffs, pupil.reference


def table(lens_name, spacing_per_step):
    rows = []
    for field in FIELDS:
        reference = None
        per = []
        for wi in range(len(WAVELENGTHS)):
            values, cutoffs, reference = otf(lens_name, field, wi, reference, spacing_per_step)
            per.append(values)
            for direction in (0, 1):
                rows.append((field, str(wi + 1), direction, [abs(v) for v in values[direction]], cutoffs[direction]))
        for direction in (0, 1):
            mix = [abs(sum(p[direction][i] for p in per)) / len(per) for i in range(len(FREQUENCIES))]
            rows.append((field, "all", direction, mix, None))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "field_mtf_reference.txt")
    lines = ["# The diffraction MTF of the Cooke triplet and the Tessar, worked out by",
             "# field_mtf_reference.py (its docstring gives the method): lens, FBY, wavelength",
             "# (1-3 or all), direction (0 x, 1 y), cutoff (cycles/mm, - for the mix), then the MTF",
             "# at " + " ".join(f"{f:g}" for f in FREQUENCIES) + " cycles/mm."]
    body = []
    for lens_name in ("cooke_triplet", "tessar"):
        steps = 16
        coarse = table(lens_name, steps)
        fine = table(lens_name, 2 * steps)
        change = max(max(abs(a - b) for a, b in zip(c[3], f[3])) for c, f in zip(coarse, fine))
        cut = max(abs(c[4] - f[4]) / f[4] for c, f in zip(coarse, fine) if f[4] is not None)
        lines.append(f"# {lens_name}: from {steps} to {2 * steps} nodes per shear of {FREQUENCY_STEP:g} cycles/mm the MTF "
                     f"moves at most {change:.5f}, the cutoff {100 * cut:.3f} %")
        for field, wl, direction, values, cutoff in fine:
            c = "-" if cutoff is None else f"{cutoff:.3f}"
            body.append(f"{lens_name} {field:g} {wl} {direction} {c} " + " ".join(f"{v:.5f}" for v in values))
    with open(out, "w") as f:
        f.write("\n".join(lines + body) + "\n")


if __name__ == "__main__":
    main()
