#!/usr/bin/env python3
"""The diffraction MTF of a singlet on the axis, worked out apart from the program, against the
transfer-function tables a session printed.

Usage: singlet_mtf_check.py log ebr   (in the run folder; log is the session's output log)

The singlet is under_sampled_singlet.py's (RD 100 / -100, TH 5, index 1.5168, image at the
paraxial focus) with the given EBR, traced there with Snell's law, rays parallel to the axis at
heights rho x EBR. The wavefront is the optical path to the sphere about the paraxial focus
through the paraxial exit pupil, less the axial ray's, and p the ray's height on that sphere;
grid_counts_check.py's mtf() takes the autocorrelation of that pupil function over the
sphere's coordinates (Gauss-Legendre over the overlap of the two discs, the amplitude carrying
the entrance pupil's even light across) and the cutoff 2 NA / wavelength.

Convergence: the figures are worked out on 401 and on 1601 zones of the pupil; they differ by
a few millionths (the check fails above 1e-5), far inside the 0.01 the program's MTF is held
to (the tolerance of field_mtf_check.py, the same integration). The log holds, after a line
"mtf <grid divisions>", a transfer-function table and the notes after it: which lattice it
was worked out on ("Pupil lattice refined to ..."; else the grid itself). Each MTF must lie
within 0.01 of the figure here, each cutoff within 0.1 %, and tables worked out on the same
lattice must be the same to the last printed digit.
"""
import math
import re
import sys

import numpy as np

import grid_counts_check
import under_sampled_singlet as singlet

MTF_TOLERANCE = 0.01
CUTOFF_TOLERANCE = 0.001
CONVERGED = 1e-5
ROW = re.compile(r"^\s*\d+\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s*$")
REFINED = re.compile(r"Pupil lattice refined to (\d+) grid divisions")


def pupil_function(ebr, zones):
    """Pupil fractions rho, the wavefront there (mm) less the axial ray's, the heights on the
    reference sphere, its radius and the image-space index."""
    image, exit_pupil = singlet.paraxial_focus()
    z_image, z_pupil = 5 + image, 5 + exit_pupil
    radius = z_image - z_pupil
    rho = np.linspace(0.0, 1.0, zones)
    w, p = [], []
    for r in rho:
        point, d, path = singlet.trace(r * ebr)
        t = (z_image - point[2]) / d[2]
        image_point = [a + t * b for a, b in zip(point, d)]
        oc = [image_point[0], image_point[1], image_point[2] - z_image]
        b = sum(a * e for a, e in zip(oc, d))
        back = b + math.sqrt(b * b - (sum(a * a for a in oc) - radius * radius))
        w.append(path + t - back)
        on_sphere = [a - back * e for a, e in zip(image_point, d)]
        p.append(math.hypot(on_sphere[0], on_sphere[1]))
    w = np.array(w)
    return rho, w - w[0], np.array(p), radius, 1.0


def tables(log):
    """(grid, lattice worked out on): [rows (frequency, modulus)], cutoff, in log order."""
    found, current = [], None
    with open(log, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) == 2 and words[0] == "mtf":
                current = {"grid": float(words[1]), "lattice": float(words[1]), "rows": [], "cutoff": None}
                found.append(current)
            elif current is None:
                continue
            elif line.startswith("Cutoff frequency"):
                current["cutoff"] = float(words[-1])
            elif REFINED.match(line) and current["lattice"] == current["grid"]:
                # The note that follows the table; the other results' notes follow later.
                current["lattice"] = float(REFINED.match(line).group(1))
            elif current["cutoff"] is None and ROW.match(line):
                frequency, modulus = ROW.match(line).groups()
                if frequency != "--":
                    current["rows"].append((float(frequency), float(modulus)))
    return found


def main():
    log, ebr = sys.argv[1], float(sys.argv[2])
    printed = tables(log)
    frequencies = sorted({f for t in printed for f, _ in t["rows"]})
    coarse, cutoff = grid_counts_check.mtf(*pupil_function(ebr, 401), frequencies)
    fine, _ = grid_counts_check.mtf(*pupil_function(ebr, 1601), frequencies)
    reference = dict(zip(frequencies, fine))
    moved = max(abs(a - b) for a, b in zip(coarse, fine))
    print(f"singlet EBR {ebr:g}: MTF " + " ".join(f"{f:g}:{r:.3f}" for f, r in reference.items()) +
          f", cutoff {cutoff:.1f}; from 401 to 1601 zones within {CONVERGED:g}: {moved < CONVERGED}")
    same = {}
    for t in printed:
        worst = max(abs(m - reference[f]) for f, m in t["rows"])
        cut = abs(t["cutoff"] - cutoff) / cutoff
        print(f"  grid {t['grid']:g}, worked out on {t['lattice']:g}: every MTF within {MTF_TOLERANCE}: "
              f"{worst <= MTF_TOLERANCE}, cutoff within {CUTOFF_TOLERANCE:.1%}: {cut <= CUTOFF_TOLERANCE}")
        same.setdefault(t["lattice"], []).append(t["rows"])
    for lattice, rows in same.items():
        if len(rows) > 1:
            print(f"  the {len(rows)} tables worked out on {lattice:g} the same: {all(r == rows[0] for r in rows)}")


if __name__ == "__main__":
    main()
