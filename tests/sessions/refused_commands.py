#!/usr/bin/env python3
"""Refused commands change nothing: each is refused with a reason, and the lens (as its
listing shows it and as a save writes it) and the preference it names are the same value for
value afterwards, both typed on the sample triplet and typed inside LEN NEW ... END.

The commands: gradient rows on a surface without a gradient (the step DTH 0 below its least
value, GNZ_ with an index of no coefficient, the reference wavelength and the axial scale and
offset, which only the grid and rational kinds hold), a stop beyond the image surface or below
0, the operand capacity beyond what the program can hold, whole numbers beyond those an int
holds (refused for their size, not as "not an integer"), rows the lens has no place for (an
image surface beyond the surface array, a surface row on the object surface, a system note
beyond the notes), a glass name no catalog knows (also at a surface beyond the image surface,
which must not grow the lens for a row that is refused), a thickness beyond 1e20 in size, the
one that puts the object at infinity (typed at a surface and in a one-line surface), system values no lens can use (a zero
entrance beam, a negative pressure, a temperature below absolute zero, a lens unit of 0 mm or
below, a field angle of 90 degrees or more), one wavelength or one weight below what it
takes, a move below surface 0, variable bounds that are no number and a line holding a
NUL byte (of which nothing runs, not the part before it). The program runs headless once for
the table: each case builds its lens twice, without the command and with it, and saves and
lists it after each.

Usage: refused_commands.py <kerugui>
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

# (what is refused, the line typed, a text its refusal shows)
REFUSED = [
    ("gradient step 0 on a surface without a gradient", "RD 1 22; DTH 0", None),
    ("gradient coefficient of no index", "RD 1 22; GNZ_ -1 1", None),
    ("reference wavelength on a surface without a gradient", "RD 1 22; GWV 0.5", "read only by the axial gradients"),
    ("axial scale on a surface without a gradient", "RD 1 22; GMZ 2", "read only by the axial gradients"),
    ("axial offset on a surface without a gradient", "RD 1 22; GOZ 2", "read only by the axial gradients"),
    ("reference wavelength below 0 on a surface without a gradient", "RD 1 22; GWV -1", None),
    ("stop beyond the image surface", "AST 99", "must not be above"),
    ("stop below 0", "AST -3", "must not be below"),
    ("stop beyond the whole numbers an int holds", "AST 1e10", "must not be above 2147483647"),
    ("stop below the whole numbers an int holds", "AST -1e10", "must not be below -2147483648"),
    ("operand capacity beyond what the program holds", "stp pref7 2147483647", None),
    ("operand capacity below 0", "stp pref7 -5", None),
    ("operand capacity beyond the whole numbers an int holds", "stp pref7 1e10", "must not be above"),
    ("image surface beyond the surface array", "END 99999", None),
    ("image surface beyond the whole numbers an int holds", "END 1e10", "must not be above"),
    ("total internal reflection on the object surface", "TIR 0 1", None),
    ("system note beyond the notes", 'SNO 99 "x"', None),
    ("glass name no catalog knows", "GLA 1 NOSUCHGLASS", "keeps its medium"),
    ("glass name no catalog knows, beyond the image surface", "GLA 99 NOSUCHGLASS", "keeps its medium"),
    ("thickness beyond the numbers, beyond the image surface", "TH 99 -1e400", None),
    ("thickness beyond the one of an object at infinity", "th_x 1 1e300", "must not be above 1e+20"),
    ("thickness beyond the one of an object at infinity, below 0", "th_x 1 -1e21", "must not be above 1e+20"),
    ("thickness beyond the one of an object at infinity, beyond the image surface", "th_x 99 1e300",
     "must not be above 1e+20"),
    ("one-line surface with a thickness beyond the one of an object at infinity",
     'surface_line_x 1 50 1e300 "N-BK7" 3', "must not be above 1e+20"),
    ("one-line surface with a glass no catalog knows", 'surface_line 1 50 4 "NOSUCHGLASS" 3', "not found"),
    ("entrance beam radius 0", "EBR 0", "must not be zero"),
    ("air pressure below 0", "PRE -1", "must not be below 0"),
    ("temperature below absolute zero", "TEM -300", "below absolute zero"),
    ("lens unit of 0 mm", "UNI 0", "must be above 0 mm"),
    ("lens unit below 0 mm", "UNI -25.4", "must be above 0 mm"),
    ("field angle of 90 degrees", "ANG 90", "below 90 degrees"),
    ("field angle beyond -90 degrees", "ANG -200", "below 90 degrees"),
    ("field angle just beyond 90 degrees, with the digits that put it there", "ANG 90.0000001",
     "90.0000001 is refused"),
    ("temperature just below absolute zero, with its digits", "TEM -273.1500001", "-273.1500001 is refused"),
    ("one wavelength below 0", "wavelength 2 -0.5", "must be positive"),
    ("one weight below 0", "weight 2 -1", "must not be negative"),
    ("move to a surface below 0", "surface -1", "must not be below 0"),
    ("a typed line holding a NUL byte", "TH 9\x00 8", "may not hold a NUL byte"),
    ("grid divisions finer than the pupil lattice steps", "SDAD 1e300", "no finer step"),
    ("grid divisions one past the finest the pupil lattice steps", "SDAD 32401", "no finer step"),
    ("grid divisions of 0", "SDAD 0", "must be above 0"),
    ("variable bounds that are no number", "variable_set 1 1 0 4 (0*(1e300*1e300)) 1", "finite number only"),
]
# Where a command is typed: the lines before it and after it that make the lens around it.
STATES = {
    "outside": (["open lens current . triplet.len no"], []),
    "inside": (['LEN NEW "e"', "EBR 2", "NXT", "RD 40", "TH 4", "GLA N-BK7"],
               ["NXT", "RD -40", "TH 40", "NXT", "END"]),
}
MARK = "@@ case %s %d %s"


def state_lines(state, index, when):
    name = f"{when}_{state}{index}.len"
    return [f"file_save_under_quiet lens current . {name}", f'printf "{MARK}\\n"' % (state, index, when),
            "list_surfaces_radius", 'printf "operands %d\\n", pref_int(pref7)', "list_system_notes"]


# Rows typed otherwise inside lens entry, where surface 1 is current and the lens names come
# first: RD, GLA and surface_line take their values alone there. (Outside, RD 1 22, the
# triplet's own radius, makes surface 1 current for the gradient rows.)
INSIDE_FORMS = {"RD 1 22; ": "", "GLA 1 ": "GLA ", "GLA 99 ": "GLA ", "surface_line 1 ": "surface_line "}


def typed_row(state, line):
    """The row as typed in the state."""
    if state == "inside":
        for outside, inside in INSIDE_FORMS.items():
            line = line.replace(outside, inside)
    return line


def main():
    program = os.path.abspath(sys.argv[1])
    typed = []
    cases = [(state, index) for state in STATES for index in range(len(REFUSED))]
    for state, index in cases:
        lead, tail = STATES[state]
        line = typed_row(state, REFUSED[index][1])
        typed += lead + tail + state_lines(state, index, "before")
        typed += lead + [f'printf "@@ run %s %d\\n"' % (state, index), line,
                         f'printf "@@ ran %s %d\\n"' % (state, index)] + tail + state_lines(state, index, "after")
    names = [f"{when}_{state}{index}.len" for state, index in cases for when in ("before", "after")]
    output, saved = run_session.run_typed(program, typed, [os.path.join(HERE, "lensentry", "triplet.len")],
                                          box_answers="no", read_back=names)
    failures = []

    def between(start, end):
        return output.split(start + "\n", 1)[-1].split(end + "\n", 1)[0]

    for state, index in cases:
        what, line, reason = REFUSED[index]
        before = between(MARK % (state, index, "before"), "> list_system_notes")
        refusal = between("@@ run %s %d" % (state, index), "> " + f'printf "@@ ran %s %d\\n"' % (state, index))
        after = between(MARK % (state, index, "after"), "> list_system_notes")
        problems = []
        old, new = saved[f"before_{state}{index}.len"], saved[f"after_{state}{index}.len"]
        if old is None or old != new:
            problems.append("the saved lens differs")
        if before != after:
            problems.append("the listing or the operand capacity differs")
        # A refusal says why: a line of its own after the echo of the command.
        said = [l for l in refusal.splitlines() if l and not l.startswith("> ")]
        if not said or (reason and not any(reason in l for l in said)):
            problems.append("refused without a reason: " + repr(said))
        # Nor does it echo a row it did not do, such as the gradient record a row on a surface
        # without one would have made.
        if any(l.startswith("GDT ") for l in said):
            problems.append("echoes a gradient record it did not keep: " + repr(said))
        if problems:
            failures.append(f"{what} ({typed_row(state, line)}, {state} lens entry): " + "; ".join(problems) + "\n" + refusal + "\n" +
                            before + "\n" + after)
    if failures:
        failures.append("---- whole transcript ----\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
