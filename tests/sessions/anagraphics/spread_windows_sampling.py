#!/usr/bin/env python3
"""The spread-function windows judge their pupil lattice as the text commands do. The singlet
RD 100 / -100, TH 5, index 1.5168, EBR 8, image at its paraxial focus, has 2.97 waves of
spherical aberration; on the default lattice (17.03 divisions) the wavefront turns by 1.17
waves between neighbouring rays and the phasor sums alias. Each window drawn from the stored
rays (the spread perspective, the spread map, the spread profiles, the point-spread map
panels by phasor sums) is worked out on a finer lattice and says so, in the words the point
spread listing uses; the map panels by FFT at 32 pupil samples across print the pupil grid
warning, and the grid and count it advises silence it.

The numbers are checked apart from the program, with the singlet traced by
tests/sessions/analysis/under_sampled_singlet.py: every lattice a window was refined to turns
the wavefront by at most half a wave between neighbours, as does the advised FFT count; the
peak of the spread map and of the phasor panel lies where the spread function is highest (it
is flat for 2 um about the axis, 0.034 of a perfect focus) and holds its value there, where the
aliased sums on 17.03 divisions gave more than twice that.

The callers of the phasor sums (kerugui/analysis/spot_phasor.h) and of the FFT point-spread
grid are listed below: each caller of the sums must take its lattice from
spot_diffraction_lattice, and a source file that calls either but is not listed fails the
test, so that a new window cannot forget the verdict.

Usage: spread_windows_sampling.py <kerugui>
"""
import concurrent.futures
import math
import os
import re
import sys

import numpy
import scipy.special

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "analysis"))
import run_session  # noqa: E402
import under_sampled_singlet as singlet  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

# The results worked out from the stored spot rays' phasors, each judged by
# spot_diffraction_lattice in the file.
PHASOR_CALLERS = {
    "kerugui/analysis/spread_functions.cpp": "the point spread and spread profile listings",
    "kerugui/analysis/diffraction_energy.cpp": "the diffraction encircled energy listing and window rings",
    "kerugui/analysis/focus_reports.cpp": "the Strehl ratio and point intensity through focus",
    "kerugui/anagraphics/energy_window.cpp": "the diffraction encircled energy window",
    "kerugui/anagraphics/spread_perspective.cpp": "the spread perspective",
    "kerugui/anagraphics/spread_maps.cpp": "the spread map",
    "kerugui/anagraphics/spread_profiles.cpp": "the spread profiles window",
    "kerugui/anagraphics/psf_map_panels.cpp": "the point-spread map panels by phasor sums",
}
# The sums themselves and the verdict, which takes the sums' focus term.
PHASOR_OWNERS = {"kerugui/analysis/spot_phasor.cpp", "kerugui/analysis/spot_phasor.h",
                 "kerugui/analysis/wavefront_sampling.cpp"}
PHASOR_CALL = re.compile(r"\b(point_intensity|spot_ray_phasor_sum)\s*\(")
# The FFT point-spread grid judges itself (report_pupil_grid_sampling in build_psf_grid); a
# caller that turns the listing off must give the verdict the user's listing back.
GRID_CALLERS = {
    "kerugui/analysis/psf_analysis.cpp", "kerugui/analysis/line_spread.cpp", "kerugui/anagraphics/lsf_window.cpp",
    "kerugui/anagraphics/diffraction_energy_window.cpp", "kerugui/anagraphics/psf_perspective.cpp",
    "kerugui/anagraphics/spread_maps.cpp", "kerugui/anagraphics/psf_map_panels.cpp",
    "kerugui/anagraphics/report_psf.cpp",
}
GRID_OWNERS = {"kerugui/analysis/psf_grid.cpp", "kerugui/analysis/psf_grid.h"}
GRID_CALL = re.compile(r"\bbuild_psf_grid\s*\(")
LISTING_OFF = re.compile(r"set_pref_bool\(pref_output_enabled, 0\)|report_page\b")
REPORT_SCOPE = re.compile(r"\breport_state_scope\b|\breport_page\b")

SINGLET = ['LEN NEW "singlet F/6"', "WV 0.58756", "EBR 8", "NXT", "RD 100", "TH 5", "GLA DSP 1.5168", "NXT",
           "RD -100", "TH 90", "PY 0", "END 3"]
REFINED = re.compile(r"^Pupil lattice refined to (\d+) grid divisions for this wavefront\.$", re.M)
GRID_WARNING = re.compile(r"^Pupil grid too coarse: (\d+) samples across, steps of up to ([\d.]+) waves; "
                          r"use grid size (\d+) with (\d+) samples across\.$", re.M)
PEAK = re.compile(r"^@@ peak (\S+) (\S+) (\S+)$", re.M)

# One point-spread map panel on the axis, a colour map filling the window.
PANEL = ("batch_x[0] = 0; batch_y[0] = 0; work_ints[0] = 0; table_x[0] = 0; table_y[0] = 0; batch_z[0] = 0; "
         "batch_k[0] = 0; ")


def panels(fft, grid, samples):
    return (PANEL + f"report_psf_maps 0, 1, 1, &batch_x, &batch_y, &work_ints, &table_x, &table_y, &batch_z, "
            f"&batch_k, 0, &result_double, &result_double_2, {fft}, {grid}, {samples}, 31, 16, &script_value_1, "
            "&work_doubles, &work_doubles_2, &batch_l, &batch_m, &batch_intensity")


PANEL_PEAK = 'printf("@@ peak %.6f %.6f %.6f\\n", work_doubles[0], work_doubles_2[0], batch_l[0])'
MAP = ("result_double = 0; plot_spread_map 0, 0, 0, 1, &result_double, 24, 0, 0, &script_value_1, &script_value_2, "
       "&script_value_3, &script_value_4, &script_value_5, &result_double_2")
MAP_PEAK = 'printf("@@ peak %.6f %.6f %.6f\\n", script_value_2, script_value_3, script_value_4)'

# (window, its lines, what it must print: the lattice refined or the pupil grid warning)
WINDOWS = [
    ("spread perspective", ["plot_spread_perspective 0 0 1 0 32 0 0"], "refined"),
    ("spread map", [MAP, MAP_PEAK], "refined"),
    ("spread profiles", ["plot_spread_profiles 0 1 0 21"], "refined"),
    ("point-spread map panels, phasor sums", [panels(0, 64, 32), PANEL_PEAK], "refined"),
    ("point-spread map panels, FFT", [panels(1, 64, 32)], "grid"),
]


def caller_problems():
    problems = []
    for path, text in run_session.source_files(["kerugui"], (".cpp", ".h")):
        if PHASOR_CALL.search(text) and path not in PHASOR_OWNERS:
            if path not in PHASOR_CALLERS:
                problems.append(f"{path} sums the spot rays' phasors but is not a listed caller")
            elif "spot_diffraction_lattice" not in text:
                problems.append(f"{path} ({PHASOR_CALLERS[path]}) takes no lattice from spot_diffraction_lattice")
        if GRID_CALL.search(text) and path not in GRID_OWNERS:
            if path not in GRID_CALLERS:
                problems.append(f"{path} builds the FFT point-spread grid but is not a listed caller")
            elif LISTING_OFF.search(text) and not REPORT_SCOPE.search(text):
                problems.append(f"{path} turns the listing off around the FFT grid's verdict outside a report's "
                                "scope, which hands the verdict the user's listing")
    for path in sorted(set(PHASOR_CALLERS) | GRID_CALLERS):
        if not os.path.exists(os.path.join(ROOT, path)):
            problems.append(f"{path} is listed but gone: update the list")
    return problems


class Singlet:
    """The singlet traced apart from the program."""

    def __init__(self):
        image, pupil = singlet.paraxial_focus()
        self.z_image, self.z_pupil = 5 + image, 5 + pupil
        self.rho = numpy.linspace(0.0, 1.0, 1601)
        w0 = singlet.wavefront(0.0, self.z_image, self.z_pupil)
        front = numpy.array([singlet.wavefront(r, self.z_image, self.z_pupil) - w0 for r in self.rho])
        self.phasors = numpy.exp(2j * numpy.pi * front)
        # The sine of the rim ray's angle at the image.
        self.aperture = singlet.trace(singlet.EBR)[1][1] * -1
        self.peak = max(self.intensity(r) for r in numpy.linspace(0.0, 0.02, 201))

    def intensity(self, r):
        """The intensity at r (mm) from the axis relative to a perfect focus: the pupil's zones
        summed with the phase each adds at r."""
        k = 2 * numpy.pi * r * self.aperture / singlet.WAVELENGTH
        zones = self.phasors * scipy.special.j0(k * self.rho) * 2 * self.rho
        return abs(numpy.trapz(zones, self.rho)) ** 2

    def lattice_step(self, divisions):
        return singlet.largest_step(divisions, self.z_image, self.z_pupil)

    def fft_step(self, samples):
        return singlet.fft_step(samples, self.z_image, self.z_pupil)


def check(program, lens, window, lines, expected):
    output, _ = run_session.run_typed(program, SINGLET + lines + ["quit"], [], box_answers="no")
    problems = []
    # A window whose lines print its peak must print it: without it nothing below is checked.
    peaks = PEAK.findall(output)
    if (MAP_PEAK in lines or PANEL_PEAK in lines) and len(peaks) != 1:
        problems.append(f"printed {len(peaks)} peaks, not one")
    if expected == "refined":
        refined = [int(d) for d in REFINED.findall(output)]
        if len(refined) != 1:
            problems.append(f"printed {len(refined)} lattice refinements, not one")
        for d in refined:
            if lens.lattice_step(d) > 0.5:
                problems.append(f"refined to {d} divisions, where the wavefront turns by "
                                f"{lens.lattice_step(d):.2f} waves between neighbours")
    else:
        warned = GRID_WARNING.findall(output)
        if len(warned) != 1:
            problems.append(f"printed {len(warned)} pupil grid warnings, not one")
        for samples, shown, grid, advised in warned:
            at = lens.fft_step(int(samples))
            if abs(at / float(shown) - 1) > 0.03:
                problems.append(f"says steps of {shown} waves at {samples} samples across, where they are {at:.2f}")
            if lens.fft_step(int(advised)) > 0.5 or 2 * int(advised) > int(grid):
                problems.append(f"advises {advised} samples across on grid {grid}, which do not sample the wavefront")
            again, _ = run_session.run_typed(program, SINGLET + [panels(1, grid, advised), "quit"], [],
                                             box_answers="no")
            if GRID_WARNING.search(again):
                problems.append(f"still warns at the advised grid {grid} and {advised} samples across")
    for value, x, y in peaks:
        # On a lattice that samples the wavefront to half a wave the sums hold within 3 %.
        r = math.hypot(float(x), float(y))
        if abs(float(value) / lens.intensity(r) - 1) > 0.03:
            problems.append(f"peak {value} at {r:.4f} from the axis, where the intensity is {lens.intensity(r):.4f}")
        # The peak is flat for 2 um about the axis: any place within 3 % of it will do.
        if lens.intensity(r) < 0.97 * lens.peak:
            problems.append(f"peak at ({x}, {y}), where the spread function is {lens.intensity(r):.4f} of "
                            f"{lens.peak:.4f}")
    return f"{window}: " + "; ".join(problems) + "\n" + output if problems else None


def main():
    program = os.path.abspath(sys.argv[1])
    lens = Singlet()
    failures = caller_problems()
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = pool.map(lambda row: check(program, lens, *row), WINDOWS)
        failures += [r for r in results if r]
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
