#!/usr/bin/env python3
"""A height solve of the image surface's thickness (PY, PYC typed at the image surface) moves
the image to where the ray meets its target, and the set-up run again (a thickness typed once
more, as a sheet does after each line) keeps it there: the triplet's PY 0 and PY 0.5 against a
y-nu trace worked out here from the catalogue's d-line indices, the ray height the image
surface's aperture then shows after the line's own set-up, and the saved lens the same after
each set-up again, PYC's too. A thickness picked up moves the image as well: its aperture is
the ray's height there.
Usage: image_surface_solves.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

TRIPLET = os.path.join(os.path.dirname(HERE), "lensentry", "triplet.len")
# The triplet's radii and gaps, and the d-line indices of N-SK16 and F2 behind each surface.
RADII = (22.0, -430.0, -19.0, 21.0, 120.0, -18.0)
GAPS = (3.3, 5.0, 1.0, 4.0, 3.0)
INDICES = (1.0, 1.62041, 1.0, 1.62004, 1.0, 1.62041, 1.0)
LAST_GAP = 41.0
# The catalogue's indices are the dispersion formula's at 0.58756 um, a few units in the sixth
# place from the rounded ones here.
TOLERANCE = 1e-3
AGAIN = 3


def marginal_ray():
    """The marginal ray from the axial object point 500 mm away as it leaves the last surface:
    its height and slope."""
    y, u = 500 * 0.01, 0.01
    for k, r in enumerate(RADII):
        u = (INDICES[k] * u - y * (INDICES[k + 1] - INDICES[k]) / r) / INDICES[k + 1]
        if k < len(GAPS):
            y += GAPS[k] * u
    return y, u


def image_thickness(target):
    """The image surface's thickness that brings the marginal ray to the target height."""
    y, u = marginal_ray()
    return (target - y) / u - LAST_GAP


def height_at(thickness):
    """The marginal ray's height at the image the image surface's thickness moved."""
    y, u = marginal_ray()
    return abs(y + (LAST_GAP + thickness) * u)


def run(program, solve):
    lines = ["open lens current . triplet.len no", solve, "list_surfaces_radius"]
    for k in range(AGAIN):
        lines += ["th_x 1 3.3", f"file_save_under_quiet lens current . again{k}.len"]
    output, files = run_session.run_typed(program, lines + ["quit"], [TRIPLET],
                                          read_back=[f"again{k}.len" for k in range(AGAIN)])
    return output, [files[f"again{k}.len"] for k in range(AGAIN)]


def image_row(output):
    """The image surface's thickness and aperture as the radius listing shows them (its row:
    radius, thickness and its rule's mark, aperture and its mark; "--" for 0), None without
    the row."""
    row = re.search(r"^ IMS +\S+ +(\S+) +[SP] +(\S+) +S", output, re.M)
    return tuple(0.0 if value == "--" else float(value) for value in row.groups()) if row else (None, None)


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    # The line, the image surface's thickness it makes and the ray's height there; a chief-ray
    # solve is checked for its set-ups alone.
    rows = (("py_x 7 0", image_thickness(0), 0.0), ("py_x 7 0.5", image_thickness(0.5), 0.5),
            ("pk 7 TH 2", GAPS[1], height_at(GAPS[1])), ("pyc_x 7 0", None, None))
    for solve, wanted, height in rows:
        output, saved = run(program, solve)
        if any(text is None for text in saved):
            failures.append(f"{solve}: a save is missing:\n{output[-1500:]}")
            continue
        if len(set(saved)) != 1:
            failures.append(f"{solve}: the set-up run again saved another lens:\n" + "\n".join(saved))
        if wanted is None:
            continue
        th, ap = image_row(output)
        if th is None or abs(th - wanted) > TOLERANCE:
            failures.append(f"{solve}: the image surface's thickness is {th}, worked out {wanted:.6f}")
        # The solved aperture is the marginal ray's height and the chief ray's (on the axis here).
        if th is not None and abs(ap - height) > TOLERANCE:
            failures.append(f"{solve}: the image surface's aperture is {ap}, the ray meets it at {height:.6f}")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
