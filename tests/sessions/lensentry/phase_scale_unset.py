#!/usr/bin/env python3
"""A phase surface without the wavelength its phase is laid out in (a zone plate or a
diffractive surface without DWV, a hologram without HWV, typed with or without its order)
bends no paraxial ray: the apertures the set-up solves (the aperture listing and the lens
sheet) and the focal length of the paraxial listing are those of the lens without the phase,
real numbers, where a division by the unset wavelength made every later one nan. Given its
wavelength, the same surface keeps its power.

The lens: N-BK7 R 40 / R -60, 4 thick, the phase on its back face; 2 further, an N-BK7
R 30 / R -30 lens 5 thick, the image 40 behind; EBR 5, 2 degrees off the axis, the stop on
surface 1. The paraxial trace here is this script's own (numpy, y and n u); the index comes
from the catalog's Sellmeier coefficients. The phase's power n' D at the first wavelength lam:
- diffractive surface (kind DFR): -2 m lam DF1 / DWV;
- zone plate (ZRR, ZRW on): its coefficients are Zernike terms in waves of the design
  wavelength over the surface's aperture a, so that the r^2 term of the path is
  DWV [um] 1e-3 x 2 ZR1 / a^2 (the radial polynomial 2 rho^2 - 1) and n' D = -2 m lam 1e-3 x
  2 ZR1 / a^2, a being the aperture the set-up gives the surface;
- hologram: m lam (v1 - v2) / HWV, v = 1/|z| of each construction point, negated for a
  virtual one (HV 0), 0 for a point at z = 0.

Usage: phase_scale_unset.py <kerugui>
"""
import os
import re
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "public"))
import sample_lenses_check  # noqa: E402  (the catalogs' Sellmeier indices)

LAMBDA = 0.58756
LISTED = 2e-6  # six decimals
ZR1, DF1 = 25.0, -0.002

# (case, rows of the phase surface, n' D of the phase at the aperture a it gets)
CASES = [
    ("zone plate without order or design wavelength", ["ZOE ZRR 2", "ZR0 0.00125", f"ZR1 {ZR1}"], lambda a: 0.0),
    ("zone plate of order 1 without design wavelength", ["ZOE ZRR 2", f"ZR1 {ZR1}", "DOR 1"], lambda a: 0.0),
    ("zone plate of order 1 at design wavelength 0.55", ["ZOE ZRR 2", f"ZR1 {ZR1}", "DOR 1", "DWV 0.55"],
     lambda a: -2 * LAMBDA * 1e-3 * 2 * ZR1 / a ** 2),
    ("diffractive surface of order 1 without design wavelength", ["DOE DFR 2", f"DF1 {DF1}", "DOR 1"],
     lambda a: 0.0),
    ("diffractive surface of order 1 at design wavelength 0.55", ["DOE DFR 2", f"DF1 {DF1}", "DOR 1", "DWV 0.55"],
     lambda a: -2 * LAMBDA * DF1 / 0.55),
    ("hologram of order 1 without construction wavelength", ["HOR 1", "HZ1 -100"], lambda a: 0.0),
    ("hologram of order 1 at construction wavelength 0.6328", ["HOR 1", "HZ1 -100", "HWV 0.6328"],
     lambda a: LAMBDA * (-1 / 100) / 0.6328),
]
MARK = "@@ case {}"


def lens_lines(phase_rows):
    return (['LEN NEW "phase"', "EBR 5", "ANG 2", "NXT", "GLA N-BK7", "RD 40", "TH 4", "NXT", "RD -60", "TH 2"] +
            phase_rows + ["NXT", "GLA N-BK7", "RD 30", "TH 5", "NXT", "RD -30", "TH 40", "NXT", "END"])


def expected(phase_power):
    """Apertures of surfaces 1 to 5 and the focal length, by the paraxial rays of the first
    wavelength; the chief ray starts through the centre of the stop on surface 1."""
    n = sample_lenses_check.glass_index("N-BK7", LAMBDA)
    # (curvature, index after, thickness after); the phase sits on surface 2.
    surfaces = [(1 / 40, n, 4.0), (-1 / 60, 1.0, 2.0), (1 / 30, n, 5.0), (-1 / 30, 1.0, 40.0), (0.0, 1.0, 0.0)]
    rays = numpy.array([[5.0, 0.0], [0.0, numpy.tan(numpy.radians(2.0))]])  # (y, n u) each
    apertures = []
    before = 1.0
    for s, (c, after, thickness) in enumerate(surfaces, start=1):
        a = abs(rays[0, 0]) + abs(rays[1, 0])
        if abs(c * a) >= 1:
            a = abs(1 / c)
        apertures.append(a)
        power = c * (after - before) + (phase_power(a) if s == 2 else 0.0)
        rays[:, 1] = rays[:, 1] - rays[:, 0] * power
        rays[:, 0] = rays[:, 0] + thickness * rays[:, 1] / after
        before = after
    return apertures, -5.0 / rays[0, 1]


def listed_apertures(text):
    """list_apertures: the computed apertures of surfaces 1 to 5."""
    found = {}
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 3 and words[0].isdigit() and words[1] == "CMP":
            found[int(words[0])] = words[2]
    return [found.get(s) for s in range(1, 6)]


def sheet_apertures(text):
    """The lens sheet's aperture column, its rows in surface order: surfaces 1 to 5."""
    rows = re.findall(r"^\s*\d+: +(?:OBJ|AST|IMS|\d+) \|[^|]*\|[^|]*\|([^|]*)\|", text, flags=re.M)
    return [row.split()[0] if row.split() else None for row in rows[1:6]]


def focal_length(text):
    m = re.search(r"Effective focal length +(\S+)", text)
    return m.group(1) if m else None


def near(text, wanted):
    try:
        return abs(float(text) - wanted) <= LISTED
    except (TypeError, ValueError):
        return False


def main():
    program = os.path.abspath(sys.argv[1])
    typed = []
    for index, (_, rows, _) in enumerate(CASES):
        typed += lens_lines(rows) + [f'printf "{MARK.format(index)}\\n"', "list_apertures", "paraxial_constants",
                                     'new_lens 0, 1, 0, ""', "\x1bplacement areas", "\x1bkey Ctrl+Enter"]
    # Each new lens after the first answers the question whether to save the one before.
    output, _ = run_session.run_typed(program, typed, [], box_answers=";".join(["no"] * len(CASES)))
    parts = re.split(r"^" + re.escape(MARK.format("")) + r"(\d+)\n", output, flags=re.M)
    blocks = dict(zip(parts[1::2], parts[2::2]))
    failures = []
    for index, (case, _, phase_power) in enumerate(CASES):
        block = blocks.get(str(index), "")
        apertures, efl = expected(phase_power)
        wanted = " ".join(f"{a:.6f}" for a in apertures)
        for reader, got in (("aperture listing", listed_apertures(block)), ("lens sheet", sheet_apertures(block))):
            if len(got) != 5 or not all(near(g, a) for g, a in zip(got, apertures)):
                failures.append(f"{case}: {reader} gives apertures {got}, the paraxial trace {wanted}")
        if not near(focal_length(block), efl):
            failures.append(f"{case}: focal length {focal_length(block)}, the paraxial trace {efl:.6f}")
    if failures:
        failures.append(output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
