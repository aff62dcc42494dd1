#!/usr/bin/env python3
"""Every result taken about the chief ray's image point at a focus shift, against the same
defocus made by moving the image surface and against the figure worked out apart from the
program; and the callers of the one place that says where the chief ray meets a shifted
image plane.

Usage: chief_ray_focus.py <kerugui>

Lenses: the Cooke triplet, the Tessar and the Petzval lens of the sample lenses, at FBY 0, 0.7
and 1, wavelength 1, the default spot settings. Focus: a shift of -0.1 and of +0.1 given to the
result, and the same defocus made by moving the image surface (its TH) with no shift given.
Off the axis the chief ray meets the shifted plane beside its point at nominal focus (by its
slope times the shift: 0.047 for the Tessar at full field), many Airy radii away, so a result
taken about the nominal point is far off.

Results about the chief ray (each figure must lie within 0.02 of the same result with the image
moved, and within 0.02 of traced_pupil.py's figure about the chief ray's point on the moved
image plane; an intensity, a few hundredths off the axis, also within 5 % of the image moved,
which the same rays give to a per cent):
- the point intensity at REF (point_spread 1);
- the diffraction encircled energy about the chief ray (diffraction_encircled 1), and about
  the intensity centroid searched from it (diffraction_encircled 2), each by its own rule
  (patch_energy);
- the radial energy window about the chief ray (plot_rad_energy_dist 1 0 1), its curve's
  markers read from the display list;
- the Strehl ratio of the focus report about a point given from the chief ray
  (wavefront_focus 3); its RMS wavefront error, and that of the wavefront listing of the
  spot rays about a point given from the chief ray (spot_rays 2 -2), within 0.02 waves of the
  image moved (each the RMS over the program's own rays: a lattice of 17 divisions stops
  short of the rim, and its RMS lies a few per cent from the pupil's).

The callers: every file of the analysis and its pictures (where results take a focus shift)
that takes the chief ray's point at a focus is listed below, and none works it out by hand (the
chief ray's direction tangent times a shift).
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import run_session  # noqa: E402
from printed_output import blocks, numbers  # noqa: E402
from traced_pupil import PupilFunction, patch_energy  # noqa: E402
import numpy as np  # noqa: E402  (importable once traced_pupil is)

WAVELENGTH = 0.58756
FIELDS = (0.0, 0.7, 1.0)
SHIFTS = (-0.1, 0.1)
PATCH, SAMPLES = 0.04, 10
TOLERANCE = 0.02
INTENSITIES = ("intensity", "strehl")
# Each lens's last surface before the image, and its thickness.
LENSES = {"cooke_triplet": (6, 43.6), "tessar": (7, 86.492), "petzval": (7, 26.932)}

# The one owner and the files that take the chief ray's point at a focus from it.
OWNER = "kerugui/raytrace/chief_ray_trace.cpp"
CALLERS = {
    "kerugui/analysis/spread_functions.cpp": "the point intensity at REF",
    "kerugui/analysis/diffraction_energy.cpp": "the rings' centre of the encircled energy and its window",
    "kerugui/analysis/focus_reports.cpp": "the focus reports' given point and their moved sphere",
    "kerugui/analysis/zernike_fit.cpp": "the Zernike fit's moved sphere",
    "kerugui/analysis/wavefront_grid.cpp": "the wavefront maps' given point and their moved sphere",
    "kerugui/analysis/spot_listing.cpp": "the wavefront listing's given point and its moved sphere",
    "kerugui/analysis/spot_phasor.cpp": "the phasor sums' moved sphere",
    "kerugui/analysis/spot_statistics.cpp": "spot ray positions in image-surface coordinates",
    "kerugui/anagraphics/wavefront_frame.cpp": "the spot and wavefront frames' reference point",
}
OWNER_CALL = re.compile(r"\bchief_ray_point_at_focus\s*\(")
# The chief ray's direction tangent times a focus shift: where the chief ray meets a shifted
# plane, worked out by hand.
BY_HAND = re.compile(r"(?:dir\[[01]\]|\b[kl]c)\s*(?:\*\s*[\w.]+\s*)?/\s*(?:mc|[\w.]*dir\[2\])\s*\*"
                     r"|(?:dir\[[01]\]|\b[kl]c)\s*\*\s*[\w.]+\s*/\s*(?:mc|[\w.]*dir\[2\])"
                     r"|[\w.]+\s*\*\s*[\w.]*(?:dir\[[01]\]|\b[kl]c)\s*/\s*(?:mc|[\w.]*dir\[2\])")

RESULTS = {
    "point intensity at REF": "point_spread 1 0 1 0 0 {dz}",
    "encircled energy about the chief ray": f"diffraction_encircled 1 0 1 {PATCH} {SAMPLES} {{dz}}",
    "encircled energy about the intensity centroid": f"diffraction_encircled 2 0 1 {PATCH} {SAMPLES} {{dz}}",
    "radial energy window about the chief ray": f"plot_rad_energy_dist 1 0 1 0 1 {{dz}} 12 {PATCH} {SAMPLES} 0",
    "focus report about a given point": "wavefront_focus 3 1 0 0 {dz}",
    "wavefront listing about a given point": "spot_rays 2 -2 1 100000 0 0 {dz}",
}
WARNING = re.compile(r"too coarse")


def caller_problems():
    problems = []
    for path, text in run_session.source_files(["kerugui/analysis", "kerugui/anagraphics"], (".cpp", ".h")):
        for line in text.splitlines():
            if BY_HAND.search(line):
                problems.append(f"{path} works out where the chief ray meets a shifted plane by hand: {line.strip()}")
        if OWNER_CALL.search(text) and path not in CALLERS:
            problems.append(f"{path} takes the chief ray's point at a focus but is not a listed caller")
    for path in CALLERS:
        full = os.path.join(run_session.SOURCE_ROOT, path)
        if not os.path.exists(full):
            problems.append(f"{path} is listed but gone: update the list")
        elif not OWNER_CALL.search(open(full, encoding="utf-8").read()):
            problems.append(f"{path} is listed but no longer takes the chief ray's point from {OWNER}")
    return problems


# ---------------------------------------------------------------- apart from the program

def independent(lens, field, dz):
    pf = PupilFunction(lens, WAVELENGTH, dz, 0.0012, field)
    about_chief, _ = patch_energy(pf, PATCH, SAMPLES)
    about_centroid, _ = patch_energy(pf, PATCH, SAMPLES, search=True)
    peak = pf.intensity(np.array([0.0]), np.array([0.0]))[0]
    energy = {f"energy {j}": e for j, e in enumerate(about_chief) if j}
    return {
        "point intensity at REF": {"intensity": peak},
        "encircled energy about the chief ray": energy,
        "encircled energy about the intensity centroid": {f"energy {j}": e for j, e in enumerate(about_centroid) if j},
        "radial energy window about the chief ray": energy,
        "focus report about a given point": {"strehl": peak},
        "wavefront listing about a given point": {},
    }


# ---------------------------------------------------------------- the program's figures

def figures(kind, text):
    rows = [numbers(line) for line in text]
    if kind == "point intensity at REF":
        return {"intensity": [r for r in rows if len(r) >= 4][-1][3]}
    if kind.startswith("encircled energy"):
        return {f"energy {j}": r[1] for j, r in enumerate([r for r in rows if len(r) == 2]) if j}
    if kind == "focus report about a given point":
        row = [r for r in rows if len(r) == 6][-1]
        return {"strehl": row[2], "rms": row[1]}
    if kind == "wavefront listing about a given point":
        first = text.index("WV1")
        waves = np.array([r[6] for r in rows[first + 1:text.index("WV2")] if len(r) == 10])
        return {"rms": float(np.sqrt(np.mean(waves * waves) - np.mean(waves) ** 2))}
    # The window: the curve's markers, the fraction 0 at the frame's top and 1 at its bottom.
    marks = [(int(w[0]), int(w[1])) for line in text if line.startswith("markers ")
             for w in [line.split()[3:5]]]
    x0, top = marks[0]
    edges = [list(map(int, line.split()[2:6])) for line in text
             if line.startswith("polyline 2 ") and len(line.split()) == 6]
    bottom = min(min(e[1], e[3]) for e in edges if e[0] == e[2] == x0)
    return {f"energy {j}": (top - y) / (top - bottom) for j, (_, y) in enumerate(marks) if j}


def run(program, lines):
    with run_session.run_folder("keru-chief-") as root:
        config = run_session.first_start_folder(program, root)
        _, output = run_session.run_prepared(program, root, config, [line.encode() for line in lines + ["quit"]],
                                             box_answers="no", command=["env", "KERU_GFX_DUMP=1", program])
    return [printed for _, printed in blocks(output.decode("utf-8", "replace"))]


def program_figures(program, lens):
    """{(field, dz, moved): {result: its output}}: the shifts given at nominal focus, then each
    shift made by moving the image surface."""
    surface, thickness = LENSES[lens]
    opened = f"open lens public len {lens}.len yes"
    runs = [([opened], [(field, dz, False) for field in FIELDS for dz in SHIFTS])]
    runs += [([opened, f"TH {surface} {thickness + dz:.10f}"], [(field, dz, True) for field in FIELDS])
             for dz in SHIFTS]
    states = {}
    for head, keys in runs:
        lines, places = list(head), []
        for field, dz, moved in keys:
            if not lines[-1].startswith(f"trr {field}"):
                lines.append(f"trr {field}")
            for kind, command in RESULTS.items():
                places.append((len(lines), (field, dz, moved), kind))
                lines.append(command.format(dz=0 if moved else dz))
        output = run(program, lines)
        for place, key, kind in places:
            states.setdefault(key, {})[kind] = output[place]
    return states


def main():
    program = sys.argv[1]
    failures = caller_problems()
    checked = 0
    for lens in LENSES:
        states = program_figures(program, lens)
        for field in FIELDS:
            for dz in SHIFTS:
                want = independent(lens, field, dz)
                for kind in RESULTS:
                    shifted = states[(field, dz, False)][kind]
                    moved = states[(field, dz, True)][kind]
                    what = f"{lens} FBY {field} {kind}, focus {dz:+g}"
                    for text, how in ((shifted, "shift given"), (moved, "image moved")):
                        if any(WARNING.search(line) for line in text):
                            failures.append(f"{what} ({how}) warns of its lattice: {text}")
                    mine, theirs = figures(kind, shifted), figures(kind, moved)
                    for name, got in mine.items():
                        checked += 1
                        other = theirs.get(name, math.nan)
                        relative = 0.05 * max(abs(got), abs(other)) if name in INTENSITIES else math.inf
                        if not abs(got - other) <= min(TOLERANCE, relative):
                            failures.append(f"{what}: {name} {got:.5f} with the shift given, "
                                            f"{theirs.get(name, math.nan):.5f} with the image moved")
                    for name, value in want[kind].items():
                        checked += 1
                        got = mine.get(name, math.nan)
                        if not abs(got - value) <= TOLERANCE:
                            failures.append(f"{what}: {name} {got:.5f}, apart {value:.5f}")
    print(f"{checked} figures checked, {len(failures)} failed")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
