#!/usr/bin/env python3
"""The lens sheet's object, field and aperture cells and the system-data sheet's pressure,
temperature, units and global coordinate surface take what their typed commands take and
refuse what they refuse, with the same words: each cell (entrance beam radius, object NA, image axial slope, image NA, f-number,
object height, field angle, image height, air pressure, temperature, lens units, named or
not) is given a valid value, 0, a negative one, 90, a huge one, a tiny one, one beyond the
numbers (which the compiler refuses), a text and an expression, and the global coordinate
surface the lens's own surface, 0, one below, one beyond the image, one beyond the int, a
text, an expression, a real and numbers its three digits cannot hold, once typed as its command (EBR 0) and once typed on the
cell, outside lens entry and inside LEN ... END. The lens saved after each is the same file
both ways, and the words the program says are the same (the typed command's echo aside,
which the sheets do not show). A temperature taken asks whether the solves go, answered No
both ways.

The lens's object is at infinity, where the angle the field cell takes (the chief ray's at
the entrance pupil) is the angle ANG takes (to the last bits: numbers are compared within
1e-12).

Usage: sheet_system_cells.py <kerugui>
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

# The lens sheet opened with the cursor on its title, and the key from there to a cell.
LENS_SHEET = ['new_lens 0, 1, 0, ""', "\x1bclick heading 2 8", "\x1bkey Down"]
# (the cell, the line that makes the sheet show it, the lines that open the sheet and reach
# the cell, its command)
CELLS = [
    ("entrance beam radius", "EBR 2", LENS_SHEET, "EBR"),
    ("object NA", "NAO 0.05", LENS_SHEET, "NAO"),
    ("image axial slope", "PUK -0.05", LENS_SHEET, "PUK"),
    ("image NA", "NAP 0.05", LENS_SHEET, "NAP"),
    ("f-number", "FNO 4", LENS_SHEET, "FNO"),
    ("object height", "OBH -3", LENS_SHEET + ["\x1bkey Right"], "OBH"),
    ("field angle", "ANG 5", LENS_SHEET + ["\x1bkey Right"], "ANG"),
    ("image height", "GIH 2", LENS_SHEET + ["\x1bkey Right"], "GIH"),
    # The system-data sheet's pressure cell (its ninth row).
    ("air pressure", "PRE 1", ["condition_sheet 6", "\x1bclick cell 9 36"], "PRE"),
    ("temperature", "TEM 20", ["condition_sheet 6", "\x1bclick cell 9 18"], "TEM"),
    # The units cell next to the afocal switch: a button while the unit has a name, a number
    # cell otherwise.
    ("named lens units", "UNI 1", ["condition_sheet 6", "\x1bkey Tab"], "UNI"),
    ("lens units in millimetres", "UNI 2.5", ["condition_sheet 6", "\x1bkey Tab"], "UNI"),
    ("global coordinate surface", "GCS 1", ["condition_sheet 6", "\x1bclick cell 7 62"], "GCS"),
    # The lens's one wavelength, on the lens sheet's heading and on the wavelengths sheet.
    ("lens sheet's wavelength", "WV 0.5876", LENS_SHEET + ["\x1bkey Right", "\x1bkey Right"], "WV"),
    ("wavelengths sheet's wavelength", "WV 0.5876", ["wavelengths_sheet", "\x1bclick cell 3 14"], "WV"),
]
# The wavelength cells alone say that a wavelength is outside the usual range; the glass's own
# range is said both ways.
CELL_ONLY = {"The wavelength is outside 0.24 to 2.4 micrometres."}
# Where the value is typed: the lines before it and after it. Inside lens entry the media
# are not known yet, and the NA and f-number have no bound but zero.
STATES = {"outside": ([], []), "inside LEN ... END": (["LEN"], ["END"])}
VALUES = ["0.3", "0", "-0.2", "90", "1e30", "-95", "1e-45", "1e400", "abc", "2*3"]
# A surface number: the lens's own, the object, below it, beyond the image (the lens has two
# surfaces), beyond the int, a text, an expression, a real, and numbers the three-digit cell
# cannot hold (above it, a whole real beyond the int, below it).
VALUES_OF = {"GCS": ["2", "0", "-1", "3", "99", "2147483648", "abc", "1+1", "2.5", "1000", "1e10", "-100"],
             # Within the glass's range and the usual one, beyond both, below both, between.
             "WV": ["0.5", "1e9", "1e-05", "0.2", "3", "0.25*2"]}
# The lens every row starts from: a singlet, its object at infinity.
LENS = ['LEN NEW "Cells"', "EBR 2", "NXT", "RD 30", "TH 2", "GLA N-BK7", "NXT", "RD -30", "TH 50", "END",
        "file_save_under_quiet lens current . base.len"]
KEY = "\x1bkey "
MARK = 'printf "@@ %s %d\\n"'
# The typed command's echo: its keyword and the value (WV's, its heading and the values).
ECHO = re.compile(r"^([A-Z]{3} +(-?[0-9.]|--)|Wavelengths: )")


def row_lines(index, cell, value, way, state):
    _, shows, reach, command = cell
    lead, tail = STATES[state]
    lines = ["open lens current . base.len no", shows] + lead + [MARK % (way, index)]
    if way == "typed":
        lines.append(f"{command} {value}")
    else:
        lines += reach + [value, KEY + "Ctrl+Enter"]
    return lines + tail + [MARK % (way + " end", index), f"file_save_under_quiet lens current . {way}{index}.len"]


def said(output, way, index):
    """What the program said between the row's marks, the typed lines and the echo aside. The
    sheet sets the lens up after each change, lens entry at its END: a set-up's word said at
    both is said once more on the cell, and counts once."""
    part = output.split("@@ %s %d\n" % (way, index), 1)[-1].split("@@ %s end %d\n" % (way, index), 1)[0]
    words = [line for line in part.splitlines() if line and not line.startswith(("> ", "@@")) and not ECHO.match(line)
             and line != "Lens spreadsheet closed." and line not in CELL_ONLY]
    return [line for n, line in enumerate(words) if n == 0 or line != words[n - 1]]


def without_stamp(text):
    """A saved lens without its first line, which names the program's version and the time."""
    return None if text is None else text.split("\n", 1)[-1]


def same_rows(a, b):
    """Two saved lenses row for row, their numbers within 1e-12 of each other: the field cell
    goes through the angle at the entrance pupil, which at infinity is ANG's but for the last
    bits."""
    if a is None or b is None or len(a.splitlines()) != len(b.splitlines()):
        return False
    for x, y in zip(a.splitlines(), b.splitlines()):
        words = x.split(), y.split()
        if len(words[0]) != len(words[1]):
            return False
        for u, v in zip(*words):
            try:
                if not math.isclose(float(u), float(v), rel_tol=1e-12):
                    return False
            except ValueError:
                if u != v:
                    return False
    return True


def main():
    program = os.path.abspath(sys.argv[1])
    cases = [(cell, value, state) for state in STATES for cell in CELLS for value in VALUES_OF.get(cell[3], VALUES)]
    typed = list(LENS)
    for index, (cell, value, state) in enumerate(cases):
        typed += row_lines(index, cell, value, "typed", state) + row_lines(index, cell, value, "cell", state)
    names = [f"{way}{index}.len" for index in range(len(cases)) for way in ("typed", "cell")]
    output, saved = run_session.run_typed(program, typed + ["quit"], [], box_answers="no", read_back=names)
    failures = []
    for index, (cell, value, state) in enumerate(cases):
        problems = []
        by_command, by_cell = without_stamp(saved[f"typed{index}.len"]), without_stamp(saved[f"cell{index}.len"])
        if not same_rows(by_command, by_cell):
            problems.append("the lens saved differs:\n" + "".join(
                f"  typed {a!r}\n  cell  {b!r}\n" for a, b in zip((by_command or "").splitlines(), (by_cell or "").splitlines())
                if a != b))
        words = said(output, "typed", index), said(output, "cell", index)
        if words[0] != words[1]:
            problems.append(f"the words differ: typed {words[0]!r}, on the cell {words[1]!r}")
        if problems:
            failures.append(f"{value!r} on the {cell[0]} cell, {state}: " + "; ".join(problems))
    if failures:
        failures.append("---- whole transcript ----\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
