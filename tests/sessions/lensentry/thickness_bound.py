#!/usr/bin/env python3
"""No path leaves a lens holding a thickness beyond 1e20 in size (the one that puts the object
at infinity), which its own saved file would be refused for: typed, given in the lens sheet's
thickness cell or the paraxial set-up sheet's distance cells, scaled (the whole lens or a range
of surfaces), a pickup's or a solve's result and a pickup row read from a lens file, each
outside lens entry and inside LEN ... END of the sample triplet. Each row is refused in words (the scale and the cell before anything changes,
the pickup or solve at set-up, naming its surface and removed), the lens saved after it is the
lens saved before it, and that file opens again with no word to the same listing. A scale by 2
of a lens whose object is at infinity is taken: the object stays at infinity and the
thicknesses double (checked against the fixture's own numbers); a magnification of 1e-30 given
in the set-up sheet puts the object at infinity, 1e20, where it would otherwise lie near 6e31.

Usage: thickness_bound.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

TRIPLET = open(os.path.join(HERE, "triplet.len"), encoding="utf-8").read()
# pk_beyond: surface 6 picks up surface 1's thickness plus 1e30; far: the object at infinity.
FIXTURES = {"pk_beyond.len": TRIPLET.replace("TH   41.0\n", "TH   41.0\nPK TH -5 1e30\n"),
            "far.len": TRIPLET.replace("TH   500.0\n", "TH   1e20\n")}
TYPED = "A thickness must not be above 1e+20 in size, where the object is at infinity; {} is refused."
RESULT = "Surface {}: the thickness its pickup or solve gives is above 1e+20 in size, where the object is at infinity; " \
         "pickup or solve removed."
KEY = "\x1bkey "
# The lens sheet's cursor on surface 1's thickness.
THICKNESS_CELL = ["new_lens 0, 1, 0, \"\"", KEY + "Down", KEY + "Down", KEY + "Right", KEY + "Right"]


def setup_cell(row, value):
    """The paraxial set-up sheet's cell in the right-hand column of a row given a value."""
    return ["setup_sheet", "\x1bclick cell %d 110" % row, value, KEY + "Ctrl+Enter"]


# (path, lines outside lens entry, lines after LEN where they differ, the words it must show)
ROWS = [
    ("typed TH", ["TH 1 1e30"], ["surface 1; TH 1e30"], TYPED.format("1e+30")),
    ("the lens sheet's thickness cell", THICKNESS_CELL + ["1e30", KEY + "Ctrl+Enter"], None, TYPED.format("1e+30")),
    ("the lens sheet's thickness cell, below 0", THICKNESS_CELL + ["-1e21", KEY + "Ctrl+Enter"], None,
     TYPED.format("-1e+21")),
    ("the set-up sheet's object distance", setup_cell(2, "1e30"), None, TYPED.format("1e+30")),
    ("the set-up sheet's object distance from P", setup_cell(3, "1e30"), None, TYPED.format("1e+30")),
    ("the set-up sheet's image distance", setup_cell(4, "1e30"), None, TYPED.format("1e+30")),
    ("the set-up sheet's image distance from P'", setup_cell(5, "-1e21"), None, TYPED.format("-1e+21")),
    ("scale_lens BY 1e30", ["scale_lens BY 1e30"], None, TYPED.format("5e+32")),
    ("scl srf 1 2 1e30", ["scl srf 1 2 1e30"], None, TYPED.format("3.3e+30")),
    ("a thickness pickup", ["PK 6 TH 1 1e30"], ["surface 6; PK TH 1 1e30"], RESULT.format(6)),
    ("a thickness pickup with a factor", ["PK 6 TH 1 1e30 5"], ["surface 6; PK TH 1 1e30 5"], RESULT.format(6)),
    ("a paraxial height solve", ["PY 6 1e25"], ["surface 6; PY 1e25"], RESULT.format(6)),
]
STATES = ("outside", "inside LEN ... END")


def row_lines(index, state, lines):
    inside = state != "outside"
    return (["open lens current . triplet.len no"] + (["LEN"] if inside else [])
            + ["file_save_under_quiet lens current . before%d.len" % index, 'printf "@@ run %d\\n"' % index] + lines
            + (["END"] if inside else []) + ['printf "@@ ran %d\\n"' % index, "list_surfaces_radius",
                                             "file_save_under_quiet lens current . after%d.len" % index,
                                             'printf "@@ reopen %d\\n"' % index,
                                             "open lens current . after%d.len no" % index, "list_surfaces_radius",
                                             'printf "@@ end %d\\n"' % index])


def between(output, start, end):
    return output.split(start + "\n", 1)[-1].split(end + "\n", 1)[0]


def without_stamp(text):
    return None if text is None else text.split("\n", 1)[-1]


def listing(text):
    return "\n".join(l for l in text.splitlines() if l.strip() and not l.startswith("> "))


def main():
    program = os.path.abspath(sys.argv[1])
    cases = []
    for what, outside, inside, words in ROWS:
        cases.append((what, "outside", outside, words))
        # Inside an entry the cell and the scales are given after LEN, as they are typed there.
        cases.append((what, STATES[1], inside or outside, words))
    cases.append(("a pickup row read from a lens file", "outside", ["open lens current . pk_beyond.len no"],
                  RESULT.format(6)))
    cases.append(("a pickup row read from a lens file", STATES[1], ["file_insert lens current . pk_beyond.len 1"],
                  RESULT.format(6)))
    typed = []
    for index, (_, state, lines, _) in enumerate(cases):
        typed += row_lines(index, state, lines)
    typed += ["open lens current . far.len no", "scale_lens BY 2", "file_save_under_quiet lens current . far2.len",
              'printf "@@ reopen far\\n"', "open lens current . far2.len no", 'printf "@@ end far\\n"']
    # A magnification so small that the object would lie past 1e20 puts it at infinity.
    typed += ["open lens current . triplet.len no"] + setup_cell(6, "1e-30") + [
        "file_save_under_quiet lens current . small_m.len", 'printf "@@ reopen small_m\\n"',
        "open lens current . small_m.len no", 'printf "@@ end small_m\\n"']
    names = [f"{when}{index}.len" for index in range(len(cases)) for when in ("before", "after")] + [
        "far2.len", "small_m.len"]
    with run_session.run_folder("keru-thickness-") as fixtures:
        paths = []
        for name, text in FIXTURES.items():
            paths.append(os.path.join(fixtures, name))
            with open(paths[-1], "w", encoding="utf-8") as f:
                f.write(text)
        output, saved = run_session.run_typed(program, typed + ["quit"], [os.path.join(HERE, "triplet.len")] + paths,
                                              box_answers="no;no;no;no;no;no;no;no", read_back=names)
    failures = []
    for index, (what, state, _, words) in enumerate(cases):
        said = between(output, "@@ run %d" % index, "@@ ran %d" % index)
        problems = [] if words in said else [f"did not say {words!r}"]
        listed = between(output, "@@ ran %d" % index, "@@ reopen %d" % index).split("> file_save_under_quiet")[0]
        reopened = between(output, "@@ reopen %d" % index, "@@ end %d" % index)
        if what != "a pickup row read from a lens file" and \
                without_stamp(saved[f"before{index}.len"]) != without_stamp(saved[f"after{index}.len"]):
            problems.append("the lens saved after it differs from the lens before it")
        if "refused" in reopened or "not read" in reopened or "Lens opened" not in reopened:
            problems.append("its saved lens does not open again with no word")
        elif listing(reopened.split("> list_surfaces_radius", 1)[-1]) != listing(listed.split("> list_surfaces_radius", 1)[-1]):
            problems.append("its saved lens lists otherwise opened again")
        if re.search(r"e\+(2[1-9]|[3-9]\d)", saved[f"after{index}.len"] or ""):
            problems.append("its saved lens holds a thickness beyond 1e20")
        if problems:
            failures.append(f"{what}, {state}: " + "; ".join(problems) + "\n" + said + "\n" + reopened)
    # The object at infinity stays there; every other thickness doubles.
    doubled = saved["far2.len"] or ""
    rows = [float(v) for v in re.findall(r"^TH\s+(\S+)", doubled, re.M)]
    expected = [1e20] + [2 * t for t in (3.3, 5.0, 1.0, 4.0, 3.0, 41.0)]
    reopened = between(output, "@@ reopen far", "@@ end far")
    if len(rows) != len(expected) or any(abs(a - b) > 1e-9 * max(1.0, abs(b)) for a, b in zip(rows, expected)):
        failures.append(f"scale_lens BY 2 with the object at infinity saved thicknesses {rows}, not {expected}")
    if "Lens opened" not in reopened or "refused" in reopened:
        failures.append("scale_lens BY 2 with the object at infinity: its saved lens does not open again\n" + reopened)
    small = re.findall(r"^TH\s+(\S+)", saved["small_m.len"] or "", re.M)
    reopened = between(output, "@@ reopen small_m", "@@ end small_m")
    if not small or abs(float(small[0])) != 1e20 or "Lens opened" not in reopened or "refused" in reopened:
        failures.append(f"magnification 1e-30 on the set-up sheet: object thickness {small[:1]}, not at 1e20, "
                        "or its saved lens does not open again\n" + reopened)
    if failures:
        failures.append("---- whole transcript ----\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
