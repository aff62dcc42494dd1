#!/usr/bin/env python3
"""Every diffraction result at its default settings, at focus and out of it, against the same
figure worked out apart from the program, or its warning with a count that silences it.

Usage: focus_sampling.py <kerugui>

Lenses: the Cooke triplet of the sample lenses on the axis at its first wavelength, and the
singlet RD 100 / -100, TH 5, index 1.5168, EBR 8 with the image at its paraxial focus (three
waves of spherical aberration), each on the default lattice of 17.03 grid divisions. Focus:
nominal, a focus shift of -0.2 and of +0.1 given to the result, and the same defocus made by
moving the image surface. The figures apart from the program come from traced_pupil.py: the
lens traced with Snell's law, the pupil function tabulated on a fine lattice of the reference
sphere's direction cosines q about the image point (the image plane moved for a shift), and
- the intensity at an image point (x, y): |sum P exp(i k n' (x qx + y qy))|^2 / (sum |P|)^2,
  the Strehl ratio at the centre;
- the diffraction encircled energy of the patch the command samples, by its own rule (the
  intensity at the patch's cell centres summed in rings, over the patch's sum);
- the MTF: the autocorrelation of P at the shear wavelength x frequency / n';
- the FFT analysis' encircled energy: the intensity of a finely padded FFT of P summed in the
  circle, over the whole; the line spread: sum over qx of |sum over qy P exp(i k n' y qy)|^2,
  over its value at the centre.
A result passes when it lies within 0.01 (MTF) or 0.02 (energy fractions, and the Strehl ratio
and intensity, each relative to the same pupil without aberration) of that figure, or prints the warning with a count the command takes which, typed,
prints no warning (and then lies within the tolerance). A focus shift and the same defocus of
the image surface must give the same figures within the tolerance.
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
from traced_pupil import PupilFunction, patch_energy, singlet_image_distance  # noqa: E402
import numpy as np  # noqa: E402  (importable once traced_pupil is)

WAVELENGTH = 0.58756
SHIFTS = (-0.2, 0.1)
LATTICE_WARNING = re.compile(r"Lattice too coarse.*use (\d+) grid divisions")
GRID_WARNING = re.compile(r"Pupil grid too coarse: (\d+) samples across.*use grid size (\d+) with (\d+) samples across")
ANY_WARNING = re.compile(r"too coarse")

# Per lens: how it is entered with its image moved by dz, its last surface, the patch of the
# diffraction encircled energy, the MTF frequencies (top, step), the through-focus frequency,
# the FFT energy radius and the line-spread positions.
LENSES = {
    "cooke_triplet": {"patch": 0.04, "mtf": (60, 30), "focus_frequency": 30, "radius": 0.01, "lsf": 0.005},
    "singlet": {"patch": 0.03, "mtf": (40, 20), "focus_frequency": 20, "radius": 0.02, "lsf": 0.01},
}


def entry(lens, dz):
    if lens == "cooke_triplet":
        lines = ["open lens public len cooke_triplet.len yes"]
        if dz:
            lines.append(f"TH 6 {43.6 + dz:.10f}")
        return lines
    return ['LEN NEW "singlet"', f"WV {WAVELENGTH}", "EBR 8", "NXT", "RD 100", "TH 5", "GLA DSP 1.5168", "NXT",
            "RD -100", f"TH {singlet_image_distance() + dz:.10f}", "END 3"]


# ---------------------------------------------------------------- the program's figures

def run(program, lines):
    output, _ = run_session.run_typed(program, lines + ["quit"], [], box_answers="no")
    return blocks(output)


def spot_commands(lens, dz):
    top, step = LENSES[lens]["mtf"]
    patch = LENSES[lens]["patch"]
    return {
        "mtf": f"transfer_function 0 0 1 1 {top} {step} {dz} 0 0 0",
        "point intensity": f"point_spread 0 0 1 0 0 {dz}",
        "strehl": f"wavefront_focus 3 1 0 0 {dz}",
        "diffraction encircled energy": f"diffraction_encircled 1 0 1 {patch} 10 {dz}",
    }


def fft_commands(lens, grid=0, samples=0):
    r, y = LENSES[lens]["radius"], LENSES[lens]["lsf"]
    return {
        "psf analysis": f"psf_analysis 0 0 {grid} {samples} 0 1 0 {r} 2",
        "line spread": f"diffraction_lsf 0 0 0 {-y} {y} 3 {grid} {samples} 0",
        "line spread window": f"plot_diffraction_lsf 0 0 0 0 {grid} {samples} 0",
        "diffraction energy window": f"plot_diffraction_encircled 0 0 {grid} {samples} 0 0",
        "psf perspective window": f"plot_psf_perspective 1 0 0 {grid} {samples} 0 0 0 0",
    }


def figures(kind, text):
    """The figures of a result: {name: value}."""
    rows = [numbers(l) for l in text if numbers(l)]
    if kind == "mtf":
        return {f"mtf {r[1]:g}": r[2] for r in rows if len(r) >= 5 and r[0] >= 2 and r[1] > 0}
    if kind == "point intensity":
        return {"intensity": [r for r in rows if len(r) >= 4][-1][3]}
    if kind == "strehl":
        return {"strehl": [r for r in rows if len(r) >= 6][-1][2]}
    if kind == "diffraction encircled energy":
        return {f"energy {r[0]:g}": r[1] for r in rows if len(r) == 2}
    if kind == "psf analysis":
        out = {"strehl": [l for l in text if "Peak (Strehl)" in l][0].split()[-1]}
        out["energy"] = [r for r in rows if len(r) == 2][-1][1]
        return {k: float(v) for k, v in out.items()}
    if kind == "line spread":
        return {f"lsf {r[0]:g}": r[1] for r in rows if len(r) == 3}
    if kind == "through focus":
        return {round(r[1], 6): r[2] for r, line in zip(rows, (l for l in text if numbers(l)))
                if len(r) == 4 and r[0] >= 1 and line.startswith(" ")}
    return {}


def reference(kind, lens, pf, mtf_pf=None):
    if kind == "mtf":
        top, step = LENSES[lens]["mtf"]
        return {f"mtf {f:g}": mtf_pf.mtf(f) for f in range(step, top + 1, step)}
    if kind in ("point intensity", "strehl"):
        return {"intensity" if kind == "point intensity" else "strehl": pf.intensity(np.array([0.0]), np.array([0.0]))[0]}
    if kind == "diffraction encircled energy":
        side = LENSES[lens]["patch"]
        return {f"energy {j * side / 10:g}": e for j, e in enumerate(patch_energy(pf, side, 10)[0])}
    if kind == "psf analysis":
        return {"strehl": pf.intensity(np.array([0.0]), np.array([0.0]))[0], "energy": pf.encircled(LENSES[lens]["radius"])}
    if kind == "line spread":
        y = LENSES[lens]["lsf"]
        return {f"lsf {v:g}": pf.line_spread(v) for v in (-y, 0.0, y)}
    return {}


def figures_heeding_warning(program, lens_entry, command, kind, text, what, failures):
    """The figures of a result, and what to call them: as printed when it does not warn; when
    it warns of its lattice, the command typed again on the grid divisions the warning
    advises, which must not warn again (none when the warning gives no count)."""
    warned = [line for line in text if ANY_WARNING.search(line)]
    if not warned:
        return figures(kind, text), what
    match = LATTICE_WARNING.search(warned[0])
    if not match:
        failures.append(f"{what}: a warning without a count: {warned[0]}")
        return {}, what
    divisions = match.group(1)
    again = run(program, lens_entry + ["trr 0", f"spd 0 0 {divisions} 1", command])[-2][1]
    what = f"{what} on the advised {divisions} divisions"
    if any(ANY_WARNING.search(line) for line in again):
        failures.append(f"{what}: warns again")
    return figures(kind, again), what


def tolerance(name):
    return 0.01 if name.startswith("mtf") else 0.02


def within(name, got, want):
    return abs(got - want) <= tolerance(name)


def main():
    program = sys.argv[1]
    failures = []
    checked = 0
    for lens in LENSES:
        mtf_delta = WAVELENGTH * 1e-3 * LENSES[lens]["mtf"][1] / 16
        pupils = {}

        def pupil(dz, for_mtf=False):
            key = (dz, for_mtf)
            if key not in pupils:
                pupils[key] = PupilFunction(lens, WAVELENGTH, dz, mtf_delta if for_mtf else 0.0012)
            return pupils[key]

        # The spot-ray results: given a focus shift in the nominal lens, and at nominal focus in
        # the lens with its image moved.
        states = [(0.0, 0.0)] + [(dz, 0.0) for dz in SHIFTS] + [(0.0, dz) for dz in SHIFTS]
        nominal = entry(lens, 0.0) + ["trr 0", "spd 0 0 17.03 1"]
        typed = []
        for shift, _ in states[:3]:
            typed += list(spot_commands(lens, shift).values())
        f = LENSES[lens]["focus_frequency"]
        through = f"transfer_function 1 0 1 1 0 0 0 {f} 0.2 0.05"
        typed.append(through)
        got = {b[0]: b[1] for b in run(program, nominal + typed)}
        for moved in SHIFTS:
            lines = entry(lens, moved) + ["trr 0", "spd 0 0 17.03 1"] + list(spot_commands(lens, 0.0).values())
            got.update({(moved, b[0]): b[1] for b in run(program, lines)})
        by_state = {}
        for shift, moved in states:
            dz = shift + moved
            for kind, command in spot_commands(lens, shift).items():
                text = got[(moved, command) if moved else command]
                mine = figures(kind, text)
                want = reference(kind, lens, pupil(dz), pupil(dz, True))
                by_state[(kind, shift, moved)] = mine
                what = f"{lens} {kind} " + (f"image moved {moved:+g}" if moved else f"focus shift {shift:+g}")
                mine, what = figures_heeding_warning(program, entry(lens, moved), command, kind, text, what,
                                                     failures)
                for name, value in want.items():
                    checked += 1
                    if name not in mine:
                        failures.append(f"{what}: no {name} in {text}")
                    elif not within(name, mine[name], value):
                        failures.append(f"{what}: {name} {mine[name]:.5f}, apart {value:.5f}")
        for shift in SHIFTS:
            for kind in spot_commands(lens, 0.0):
                a, b = by_state[(kind, shift, 0.0)], by_state[(kind, 0.0, shift)]
                for name in a:
                    checked += 1
                    if name not in b:
                        failures.append(f"{lens} {kind} {name}: focus shift {shift:+g} gives it, the image moved not")
                    elif not within(name, a[name], b[name]):
                        failures.append(f"{lens} {kind} {name}: focus shift {shift:+g} gives {a[name]:.5f}, "
                                        f"the image moved {b[name]:.5f}")
        # Through focus: every row, on the lattice a warning advises, against the MTF at that focus.
        rows, what = figures_heeding_warning(program, entry(lens, 0.0), through, "through focus", got[through],
                                             f"{lens} through focus", failures)
        if sorted(rows) != [round(-0.2 + 0.05 * i, 6) for i in range(9)]:
            failures.append(f"{what}: rows at {sorted(rows)}, not the nine foci from -0.2 to 0.2")
        for focus, value in rows.items():
            checked += 1
            want = pupil(focus, True).mtf(f)
            if abs(value - want) > 0.01:
                failures.append(f"{what} at {focus:+g}: {value:.5f}, apart {want:.5f}")
        # The FFT results take no focus shift: nominal and the image moved, default grids.
        for moved in (0.0,) + SHIFTS:
            head = entry(lens, moved) + ["trr 0"]
            first = {b[0]: b[1] for b in run(program, head + list(fft_commands(lens).values()))}
            for kind, command in fft_commands(lens).items():
                what = f"{lens} {kind} image moved {moved:+g}"
                text = first[command]
                want = reference(kind, lens, pupil(moved))
                mine = figures(kind, text)
                warnings = [GRID_WARNING.search(l) for l in text if ANY_WARNING.search(l)]
                checked += 1
                if not warnings:
                    for name, value in want.items():
                        if not within(name, mine.get(name, math.nan), value):
                            failures.append(f"{what}: {name} {mine.get(name)}, apart {value:.5f}, no warning")
                    continue
                if warnings[0] is None:
                    failures.append(f"{what}: a warning without a grid: {text}")
                    continue
                grid, samples = int(warnings[0].group(2)), int(warnings[0].group(3))
                advised = fft_commands(lens, grid, samples)[kind]
                again = run(program, head + [advised])[-2][1]
                if any(ANY_WARNING.search(l) for l in again):
                    failures.append(f"{what}: grid {grid} with {samples} samples warns again")
                mine = figures(kind, again)
                for name, value in want.items():
                    checked += 1
                    if not within(name, mine.get(name, math.nan), value):
                        failures.append(f"{what}: on the advised grid {grid}/{samples} {name} {mine.get(name)}, "
                                        f"apart {value:.5f}")
    # Far out of focus no lattice the results refine to holds the wavefront: the warning's
    # count of grid divisions, typed, must silence it.
    far = "point_spread 0 0 1 0 0 6"
    text = run(program, entry("cooke_triplet", 0.0) + ["trr 0", "spd 0 0 64 1", far])[-2][1]
    match = next((LATTICE_WARNING.search(l) for l in text if LATTICE_WARNING.search(l)), None)
    checked += 1
    if match is None:
        failures.append(f"cooke_triplet {far} on 64 divisions: no warning with a count in {text}")
    else:
        again = run(program, entry("cooke_triplet", 0.0) + ["trr 0", f"spd 0 0 {match.group(1)} 1", far])[-2][1]
        if any(ANY_WARNING.search(l) for l in again):
            failures.append(f"cooke_triplet {far}: the advised {match.group(1)} divisions warn again")
    print(f"{checked} figures checked, {len(failures)} failed")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
