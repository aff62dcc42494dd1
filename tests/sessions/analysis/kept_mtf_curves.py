#!/usr/bin/env python3
"""The diffraction MTF asked again with the same rays, and after the rays change, against the
same table from a program started afresh.

Between calls the transfer function keeps what the stored rays alone decide (the rows' order,
the fitted wavefront and each row's curves split by part) and combines it with each call's own
weights. A call that takes kept curves must print the table a fresh program prints for the same
lens and rays; after a change of radius, wavelength, field, apodisation or the afocal switch it
must print the new table, not the kept one, and after a scan through focus the table at focus
again. The aperture of the Cooke triplet is cut to
3.5 so that the default lattice carries the wavefront at every field and the curves are kept;
the row at full aperture off the axis goes through the finer lattice the command traces.

One program runs the steps in order, each table asked four times: the second call takes the
kept curves, the third keeps each row's samples by part at the same shears and the fourth
weighs those alone. Each step runs again in a fresh
program from the lens file, the lines of the steps up to it and the one table. Every table of
the first program must be the fresh program's, and where a step changes the rays and asks the
table the step before asked, the table must differ from that one, so that a kept table could
not pass.

Usage: kept_mtf_curves.py <kerugui>
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

SPOT = "spd 1 0 0 1"
APODISED = "spd 1 1 0 1"  # the spot settings' apodisation
# transfer_function 0 <mix> <wavelength> <direction: 0 x, 1 y> <top> <step> ...
def mtf(mix, wavelength, direction):
    return f"transfer_function 0 {mix} {wavelength} {direction} 120 20 0 0 0 0"


# At 60 cycles/mm from 0.02 before focus to 0.02 past it: the same rays, other weights.
THROUGH_FOCUS = "transfer_function 1 0 1 0 0 0 0 60 0.02 0.01"

# (path, lines that change the lens or its rays, the table asked)
STEPS = [
    ("on axis, y, wavelength 1", ["EBR 3.5", "trr 0 0 0 0 0 1", SPOT], mtf(0, 1, 1)),
    ("on axis, x, wavelength 1", [], mtf(0, 1, 0)),
    ("on axis, y, wavelength 2", [], mtf(0, 2, 1)),
    ("on axis, y, all wavelengths", [], mtf(1, 0, 1)),
    ("on axis, through focus, x, wavelength 1", [], THROUGH_FOCUS),
    ("on axis, x, wavelength 1, after the focus moved", [], mtf(0, 1, 0)),
    ("field FBY 0.7, y, wavelength 1", ["trr 0.7 0 0 0 0 1", SPOT], mtf(0, 1, 1)),
    ("field FBY 0.7, x, wavelength 3", [], mtf(0, 3, 0)),
    ("field FBY 1, y, all wavelengths", ["trr 1 0 0 0 0 1", SPOT], mtf(1, 0, 1)),
    ("field FBY 1, x, wavelength 1", [], mtf(0, 1, 0)),
    ("after a changed radius", ["RD 2 -130", SPOT], mtf(0, 1, 0)),
    ("after changed wavelengths", ["WV 0.55 0.48 0.65", SPOT], mtf(0, 1, 0)),
    ("after a changed field", ["trr 0.7 0 0 0 0 1", SPOT], mtf(0, 1, 0)),
    ("apodised, field FBY 0.7, x", ["SDAS Sps", "SDGX 3", "SDGY 3", APODISED], mtf(0, 1, 0)),
    ("apodised, on axis, y, all wavelengths", ["trr 0 0 0 0 0 1", APODISED], mtf(1, 0, 1)),
    ("apodised, after a changed size", ["SDGY 2", APODISED], mtf(1, 0, 1)),
    ("afocal, y, wavelength 2", ["AFO 1", SPOT], mtf(0, 2, 1)),
    ("afocal, x, all wavelengths", [], mtf(1, 0, 0)),
    ("afocal and apodised, x", [APODISED], mtf(1, 0, 0)),
    ("afocal, after a changed radius", ["RD 2 -120", APODISED], mtf(1, 0, 0)),
    ("afocal, after a changed field", ["trr 0.7 0 0 0 0 1", SPOT], mtf(1, 0, 0)),
    ("full aperture, field FBY 1, refined lattice", ["AFO 0", "EBR 5",
                                                     "trr 1 0 0 0 0 1", SPOT], mtf(0, 1, 1)),
]
OPEN = "open lens public len cooke_triplet.len yes"
CALLS = ("first", "again", "third", "fourth")
MARK = 'printf "@@ %s %d\\n"'


def table(output, name, index):
    """What a call printed: the lines between its mark and the next."""
    text = output.split("@@ %s %d\n" % (name, index), 1)[-1]
    return text.split("> printf", 1)[0]


def main():
    program = os.path.abspath(sys.argv[1])
    typed = [OPEN]
    for index, (_, lines, asked) in enumerate(STEPS):
        typed += lines
        for call in CALLS:
            typed += [MARK % (call, index), asked]
        typed += [MARK % ("done", index)]
    typed += ["quit"]
    output, _ = run_session.run_typed(program, typed, [], box_answers="no")
    failures = []
    fresh_tables = []
    for index, (path, lines, asked) in enumerate(STEPS):
        before = [line for _, step_lines, _ in STEPS[:index + 1] for line in step_lines]
        fresh, _ = run_session.run_typed(program, [OPEN] + before + [MARK % ("first", 0), asked,
                                                                      MARK % ("end", 0), "quit"], [],
                                         box_answers="no")
        expected = table(fresh, "first", 0)
        fresh_tables.append(expected)
        problems = []
        if "DIFFRACTION" not in expected or "MODULUS" not in expected:
            problems.append("the fresh program printed no table")
        for call in CALLS:
            if table(output, call, index) != expected:
                problems.append(f"the {call} call's table is not the fresh program's")
        if lines and index > 0 and asked == STEPS[index - 1][2] and expected == fresh_tables[index - 1]:
            problems.append("the table is the step before's: the row shows nothing")
        if problems:
            failures.append(f"{path} ({asked}): " + "; ".join(problems) + "\n--- fresh ---\n" + expected +
                            "".join(f"--- {call} ---\n" + table(output, call, index) for call in CALLS))
    if failures:
        failures.append("---- whole transcript ----\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
