#!/usr/bin/env python3
"""Every kind of analysis window and lens drawing says when the lens it shows is no longer the
lens: drawn on the sample Cooke triplet, its caption holds no mark; after a command changes the
lens (its entrance beam, or an optimization chosen from the Analysis menu) the caption says that
the window was drawn for an earlier lens, and once the window is drawn again the mark is gone.
A command that leaves the optics as they were marks nothing: a listing, and an element drawing
made in another window, which adds an element record to a lens that had none.

Each row is one window kind: the line that draws it and, where it matters, the lines that
set up its lens. The window the line draws into is followed by its place among the windows
and must show at each look. The rows run side by side, one headless run each.

Usage: windows_follow_lens.py <kerugui>
"""
import concurrent.futures
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

OPEN_SAMPLE = "open lens public len cooke_triplet.len no"
MARK = " (drawn for an earlier lens)"
WINDOWS = "\x1bwindows"
CHANGE = "EBR 5"
# The back curvature of the first element varies, holding the focal length at 50.
OPTIMIZE_SETUP = ["VAR NEW", "V 1 2 0 CV", "END", "OPE NEW", 'O 1 "EFL" CON 50 "focal"', "END"]

# Two panels, on the axis and at the full field, placed by the report itself.
PANELS = ("batch_x[0] = 0; batch_x[1] = 0; batch_y[0] = 0; batch_y[1] = 1; work_ints[0] = 0; work_ints[1] = 0; table_x[0] = 0; table_x[1] = 0; table_y[0] = 0; table_y[1] = 0; batch_z[0] = 0; batch_z[1] = 0; batch_k[0] = 0; batch_k[1] = 0; ")
# (window kind, the line that draws it: the line its help page shows)
KINDS = [
    ("ray intercept fans", "plr"),
    ("path difference fans", "plo"),
    ("field curves", "plf"),
    ("distortion", "plot_distortion"),
    ("lateral colour", "plot_lateral_colour"),
    ("longitudinal aberration", "plot_longitudinal_aberration"),
    ("ray analysis", "pla 2"),
    ("radial energy", "plot_rad_energy_dist geo smo 0 12 0 0"),
    ("ensquared energy", "plot_ensquared_energy 0 0.0 10 0"),
    ("energy settings form", "energy_settings 3 0 0 12 0.0 0.0"),
    ("transfer function", "plm tfr chr 0 0 0 21 No"),
    ("spread perspective", "plot_spread_perspective 0 1 0 0 32 0 0"),
    ("spread map", "result_double = 0; plot_spread_map 0, 0, 0, 1, &result_double, 25, 0, 0, &script_value_1, "
                   "&script_value_2, &script_value_3, &script_value_4, &script_value_5, &result_double_2"),
    ("spread profiles", "plot_spread_profiles 0 2"),
    ("spot diagram", "pls"),
    ("pupil map", "plot_pupil_map 0, 0, 1, 0, 32, 0, 0, 0, 0, &script_value_1, &script_value_2, &script_value_3, "
                  "&script_value_4, &script_value_5, &result_double"),
    ("wavefront", "plot_wavefront 0"),
    ("wavefront window", "wavefront_window 0 0 0 0 0 0 0"),
    ("point spread display", "result_double = 0; plot_psf_display 0, 0, 0, 1, 64, 0, 0, &result_double_2, 0, "
                             "&result_double, &script_value_1, &script_value_2, &script_value_3, &script_value_4, "
                             "&script_value_5"),
    ("point spread perspective", "plot_psf_perspective 1 0 1"),
    ("diffraction encircled energy", "plot_diffraction_encircled 0 2 64 32 32 0"),
    ("line spread", "plot_geometric_lsf 2 0 0 0.0 201"),
    ("diffraction line spread", "plot_diffraction_lsf 0 0 2 0 64 32 31"),
    ("grid maps report", PANELS + "report_grid_maps 2, 2, &batch_x, &batch_y, &work_ints, &table_x, &table_y, "
                         "&batch_z, &batch_k, 8, &result_double, &result_double_2, &result_double_2, &work_doubles, "
                         "&work_doubles_2, 0"),
    ("point spread maps report", PANELS + "report_psf_maps 0, 2, 2, &batch_x, &batch_y, &work_ints, &table_x, "
                                 "&table_y, &batch_z, &batch_k, 0, &result_double, &result_double_2, 1, 64, 32, 31, "
                                 "16, &script_value_1, &work_doubles, &work_doubles_2, &batch_l, &batch_m, "
                                 "&batch_intensity"),
    ("wavefront report", "report_wavefront 2 0 0"),
    ("ray trace report", "report_ray_trace 0"),
    ("spot diagram report", "report_spot_diagram 0"),
    ("transfer function report", "report_mtf tfo 30 0 11"),
    ("point spread report", "report_psf 64 0 0 1 0 0 0"),
    ("lens drawing", "draw"),
    ("lens drawing by its conditions", "draw_lens 2"),
    ("element drawing", "element_drawing_draw 1"),
]
# An element drawing in a window of its own: the sample lens has no element record, and the
# drawing makes one, which changes the lens file but no optical value.
ELEMENT_RECORD_MADE = ["select_graphics_window 2", "element_drawing_draw 1", "select_graphics_window 1"]


def captions(output):
    """The windows each `windows` line showed, in order: for each showing, the caption of each
    window by its place."""
    shown = []
    for line in output.splitlines():
        if line == "@@ windows":
            shown.append({})
        elif shown and (match := re.match(r'window (\d+) "(.*)" \d+x\d+', line)):
            shown[-1][int(match.group(1))] = match.group(2)
    return shown


def check(program, kind, line, change, setup, marked=True):
    """What is wrong with one window kind, or None: after the change the window the line drew
    says it shows an earlier lens when marked is set, and says nothing otherwise."""
    typed = [OPEN_SAMPLE] + setup + [line, 'printf("@@ windows\\n")', WINDOWS, "fan 0", 'printf("@@ windows\\n")',
                                     WINDOWS] + change + ['printf("@@ windows\\n")', WINDOWS, line,
                                                          'printf("@@ windows\\n")', WINDOWS, "quit"]
    output, _ = run_session.run_typed(program, typed, [], box_answers="no")
    shown = captions(output)
    drawn = [place for place, caption in shown[0].items() if caption.startswith(("Graphics", "Sketch"))] if shown else []
    if len(shown) != 4 or len(drawn) != 1:
        return f"{kind}: not one graphics window shown after {line!r}\n{output}"
    place = drawn[0]
    missing = [i for i, showing in enumerate(shown) if place not in showing]
    if missing:
        return f"{kind}: the window at {place} is not shown at look {missing}\n{output}"
    first, listed, changed, again = (showing[place] for showing in shown)
    problems = []
    if MARK in first or MARK in listed:
        problems.append(f"marked before the lens changed: {first!r}, {listed!r}")
    if marked and MARK not in changed:
        problems.append(f"no mark after the lens changed: {changed!r}")
    if not marked and MARK in changed:
        problems.append(f"marked after {change} left the optics as they were: {changed!r}")
    if MARK in again:
        problems.append(f"still marked when drawn again: {again!r}")
    return f"{kind}: " + "; ".join(problems) + "\n" + output if problems else None


def main():
    program = os.path.abspath(sys.argv[1])
    rows = [(kind, line, [CHANGE], []) for kind, line in KINDS]
    rows.append(("wavefront report, optimized from the menu", "report_wavefront 2 0 0",
                 ["\x1bmenu Analysis/Optimize", "3", "5"], OPTIMIZE_SETUP))
    rows += [(f"{kind}, an element record made", line, ELEMENT_RECORD_MADE, [], False)
             for kind, line in [("spot diagram", "pls"), ("transfer function", "plm tfr chr 0 0 0 21 No"),
                                ("lens drawing", "draw")]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = pool.map(lambda row: check(program, *row), rows)
        failures = [r for r in results if r]
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
