#!/usr/bin/env python3
"""Refused commands change nothing: each, typed on the sample triplet, is refused with a
reason, and the lens (as its listing shows it and as a save writes it) and the preference it
names are the same value for value afterwards.

The commands: gradient rows on a surface without a gradient (the step DTH 0 below its least
value, GNZ_ with an index of no coefficient, the reference wavelength and the axial scale and
offset, which only the grid and rational kinds hold), a stop beyond the image surface or below
0, the operand capacity beyond what the program can hold, whole numbers beyond those an int
holds (refused for their size, not as "not an integer"), and rows the lens has no place for
(an image surface beyond the surface array, a surface row on the object surface, a system
note beyond the notes). The program runs headless once for the table: before each command
the triplet is opened again, saved and listed, and after it saved and listed again.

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
]
MARK = "@@ case %d %s"


def state_lines(index, when):
    name = f"{when}{index}.len"
    return [f"file_save_under_quiet lens current . {name}", f'printf "{MARK}\\n"' % (index, when),
            "list_surfaces_radius", 'printf "operands %d\\n", pref_int(pref7)', "list_system_notes"]


def main():
    program = os.path.abspath(sys.argv[1])
    typed = []
    for index, (_, line, _) in enumerate(REFUSED):
        typed += ["open lens current . triplet.len no"] + state_lines(index, "before")
        typed += [f'printf "@@ run %d\\n"' % index, line] + state_lines(index, "after")
    names = [f"{when}{index}.len" for index in range(len(REFUSED)) for when in ("before", "after")]
    output, saved = run_session.run_typed(program, typed, [os.path.join(HERE, "lensentry", "triplet.len")],
                                          box_answers="no", read_back=names)
    files = {(when, index): saved[f"{when}{index}.len"] for index in range(len(REFUSED)) for when in ("before", "after")}
    failures = []

    def between(start, end):
        return output.split(start + "\n", 1)[-1].split(end + "\n", 1)[0]

    for index, (what, line, reason) in enumerate(REFUSED):
        before = between(MARK % (index, "before"), "> " + f'printf "@@ run %d\\n"' % index)
        refusal = between("@@ run %d" % index, "> file_save_under_quiet lens current . after%d.len" % index)
        after = between(MARK % (index, "after"), "> open lens current . triplet.len no")
        problems = []
        if files["before", index] is None or files["before", index] != files["after", index]:
            problems.append("the saved lens differs")
        if before.split("> list_system_notes")[0] != after.split("> list_system_notes")[0]:
            problems.append("the listing or the operand capacity differs")
        # A refusal says why: a line of its own after the echo of the command.
        said = [l for l in refusal.splitlines() if l and not l.startswith("> ")]
        if not said or (reason and not any(reason in l for l in said)):
            problems.append("refused without a reason: " + repr(said))
        if problems:
            failures.append(f"{what} ({line}): " + "; ".join(problems) + "\n" + refusal + "\n" + before + "\n" + after)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print("---- whole transcript ----\n" + output, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
