#!/usr/bin/env python3
"""A value a sheet's cell holds but its setting cannot take is refused in words that name the
value and the reason, and changes nothing: each sheet's cells that check a range (the
Gaussian beam sheet, the drawing conditions, the object point, the spot settings, the
optimization conditions, the paraxial set-up, the wavelengths, the surface tolerances, the
slider set and a command's dialog form) are given 0, a negative number, a huge one, one past the lens, a text and an
expression, with the sheet opened outside lens entry and inside LEN ... END. A refused value
leaves the sheet's rows as they were before it (every value the sheet shows) and the lens
saved afterwards byte for byte the lens saved before the row (its first line, the program's
stamp, aside); a value the cell takes changes the rows and says nothing (or its command's
echo), so that each row shows it reached its cell, and after a refused value the cell still
takes the value it takes first. Either way one Ctrl+Enter then closes the
sheet: a refused value must not leave the cell half edited, which kept a command's dialog
form open and took every later line as the value of its field.

Usage: sheet_cell_refusals.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

# A singlet of three wavelengths, its object at infinity; its image is surface 3.
LENS = ['LEN NEW "Cells"', "EBR 2", "WV 0.5876 0.4861 0.6563", "NXT", "RD 30", "TH 2", "GLA N-BK7", "NXT",
        "RD -30", "TH 50", "NXT", "END", 'operand_line 1 "EFL" "2" "focal"',
        "file_save_under_quiet lens current . base.len"]
CLICK = "\x1bclick "
KEY = "\x1bkey "
# The drawing command in its dialog form, a sheet of its arguments.
DRAW_FORM = ["dialog_once = 1", "draw"]


class Taken(list):
    """The words a value the cell takes says: none, or its command's echo."""


class Shows(Taken):
    """A value the cell takes as another: the sheet's rows (blanks aside) then hold `text`."""

    def __init__(self, text):
        super().__init__()
        self.text = text


TAKEN = Taken()
NOT_INT = ["An integer is required."]
ABOVE_CELL = ["The value must not be above 99999."]
UNKNOWN = ["Error while compiling", "Unknown name: abc"]
BAD_OPERAND = ["The operand definition is not valid: it takes an operand name (see Operands in the help), a number, or two "
               "of them joined by an operator."]


def beyond(label, low, high, value):
    return [f"{label} must be from {low} to {high}; {value} is refused."]


def beam_surface(label, value):
    return [f"{label} must be from 0 to the image surface 3; {value} is refused."]


def above_zero(label, value):
    return [f"{label} must be above 0; {value} is refused."]


def finer_than_lattice(value):
    """Grid divisions past 32400 round the pupil lattice's half step, 16200 / divisions, to 0."""
    return [f"SDAD must not be above 32400.0: the pupil lattice takes no finer step; {value} is refused."]


def overflowing(label, value):
    return [f"{label} {value} is refused: the beam it gives is beyond the range of numbers."]


def twl(value):
    return [f"TWL must lie between 0.001 and 1000; {value} is refused."]


def at_least(label, least, value):
    return [f"{label} must be at least {least}; {value} is refused."]


# (sheet, cell, the lines that open the sheet and put the cursor on the cell,
#  [(value typed, the words said: TAKEN for a value the cell takes)])
CELLS = [
    ("beam", "first surface", ["beam_sheet", CLICK + "cell 1 16"],
     [("1", TAKEN), ("-1", beam_surface("First surface", -1)), ("4", beam_surface("First surface", 4)),
      ("100000", ABOVE_CELL), ("2.5", NOT_INT), ("abc", UNKNOWN), ("2+2", beam_surface("First surface", 4))]),
    ("beam", "last surface", ["beam_sheet", CLICK + "cell 1 36"],
     [("1", TAKEN), ("-1", beam_surface("Last surface", -1)), ("99", beam_surface("Last surface", 99)),
      ("2*2", beam_surface("Last surface", 4))]),
    # A last surface before the first follows the beam backwards: taken.
    ("beam", "last surface before the first", ["beam_sheet", CLICK + "cell 1 16", "2", CLICK + "cell 1 36"],
     [("1", TAKEN), ("0", TAKEN)]),
    ("beam", "beam radius", ["beam_sheet", CLICK + "cell 3 18"],
     [("2", TAKEN), ("0", above_zero("Beam radius", "0.0")), ("-1", above_zero("Beam radius", "-1.0")),
      ("abc", UNKNOWN), ("1-1", above_zero("Beam radius", "0.0")), ("1e300", overflowing("Beam radius", "1.0e+300"))]),
    ("beam", "waist radius", ["beam_sheet", CLICK + "cell 4 18"],
     [("0.5", TAKEN), ("0", above_zero("Waist radius", "0.0")), ("-1e30", above_zero("Waist radius", "-1.0e+30")),
      ("1e-300", overflowing("Waist radius", "1.0e-300"))]),
    ("beam", "extra distance", ["beam_sheet", CLICK + "cell 9 40"],
     [("10", TAKEN), ("-1e300", TAKEN)]),
    ("beam", "wavelength number", ["beam_sheet", CLICK + "cell 9 20"],
     [("2", TAKEN), ("0", beyond_wavelengths := ["Wavelength number must be from 1 to 3, the number of wavelengths; 0 is refused."]),
      ("-2", ["Wavelength number must be from 1 to 3, the number of wavelengths; -2 is refused."]),
      ("4", ["Wavelength number must be from 1 to 3, the number of wavelengths; 4 is refused."]),
      ("1.5", ["An integer is required."])]),
    ("beam", "M-squared", ["beam_sheet", CLICK + "cell 11 14"],
     [("2", TAKEN), ("0", at_least("M-squared", "1.0", "0.0")), ("-3", at_least("M-squared", "1.0", "-3.0")),
      ("0.5", at_least("M-squared", "1.0", "0.5")), ("1e300", TAKEN)]),
    ("drawing conditions", "first surface", ["condition_sheet 0", CLICK + "heading 3 17"],
     # Inside an entry the drawn range waits for END, as the typed DLFS does (the surface
     # references table holds what END does with it): only what no lens can have is refused.
     [("1", TAKEN), ("4", beyond("First surface", 0, 2, 4), ["outside"]),
      ("-1", beyond("First surface", 0, 2, -1), ["outside"]),
      ("-1", beyond("First surface", 0, 150, -1), ["inside LEN ... END"]),
      ("100000", ABOVE_CELL), ("abc", UNKNOWN), ("1+3", beyond("First surface", 0, 2, 4), ["outside"])]),
    ("drawing conditions", "last surface", ["condition_sheet 0", CLICK + "heading 3 38"],
     [("1", TAKEN), ("5", beyond("Last surface", 0, 2, 5), ["outside"]),
      ("151", beyond("Last surface", 0, 150, 151), ["inside LEN ... END"])]),
    # A colour share past either end becomes that end, as DLSR/DLSG/DLSB typed make it.
    ("drawing conditions", "red", ["condition_sheet 0", CLICK + "heading 7 6"],
     [("20", Shows("Red20Green")), ("256", Shows("Red255Green")), ("-1", Shows("Red0Green")),
      ("1e300", ABOVE_CELL)]),
    ("drawing conditions", "green", ["condition_sheet 0", CLICK + "heading 7 17"],
     [("-4", Shows("Green0Blue"))]),
    ("drawing conditions", "blue", ["condition_sheet 0", CLICK + "heading 7 29"],
     [("300", Shows("Blue255"))]),
    ("drawing conditions", "profile points", ["condition_sheet 0", CLICK + "heading 8 37"],
     # Fewer than 2 become 2, as DLPP typed makes them.
     [("50", TAKEN), ("1", TAKEN), ("0", TAKEN), ("-5", TAKEN)]),
    # The bundle count refuses what DLNF refuses, in its words.
    ("drawing conditions", "bundle count", ["condition_sheet 0", CLICK + "heading 8 17"],
     [("4", TAKEN), ("-1", ["The value must not be below 0."]), ("1000", ["The value must not be above 999."])]),
    # A bundle's wavelength 0 is the current one; the most is the wavelength capacity, 25.
    ("drawing conditions", "bundle wavelength", ["condition_sheet 0", CLICK + "cell 1 79"],
     [("2", TAKEN), ("-1", beyond("Wavelength", 0, 25, -1)), ("26", beyond("Wavelength", 0, 25, 26))]),
    ("object point", "wavelength", ["object_point_sheet", CLICK + "cell 3 32"],
     [("2", TAKEN), ("0", beyond("Wavelength", 1, 3, 0)), ("4", beyond("Wavelength", 1, 3, 4)),
      ("-7", beyond("Wavelength", 1, 3, -7))]),
    # The spot settings refuse what their typed commands refuse, in their words.
    ("spot settings", "grid divisions", ["condition_sheet 4", CLICK + "cell 1 28"],
     [("20", TAKEN), ("0", above_zero("SDAD", "0.0")), ("-5", above_zero("SDAD", "-5.0")), ("abc", UNKNOWN),
      ("32400", TAKEN), ("32401", finer_than_lattice("32401.0")), ("1e300", finer_than_lattice("1.0e+300"))]),
    ("spot settings", "MTF frequency", ["condition_sheet 4", CLICK + "cell 8 28"],
     [("40", TAKEN), ("0", above_zero("SDTF", "0.0")), ("-1e300", above_zero("SDTF", "-1.0e+300"))]),
    # The wavelengths sheet opens on no value cell: a bare number typed there is refused as
    # on the lens sheet; its wavelength cells refuse what WV refuses.
    ("wavelengths", "row number", ["wavelengths_sheet"],
     [("0.7", ["This cell takes no value: type it into a value cell."])]),
    ("wavelengths", "wavelength", ["wavelengths_sheet", CLICK + "cell 3 16"],
     [("0.7", TAKEN), ("0", ["A wavelength must be positive."]), ("-0.5", ["A wavelength must be positive."])]),
    # The surface tolerances' test wavelength, made positive, takes what TWL takes, refused in
    # its words.
    ("surface tolerances", "test wavelength", ["tolerance_sheet", CLICK + "cell 4 22"],
     [("0.6", TAKEN), ("-0.5", TAKEN), ("0", twl(0)), ("-1e-5", twl("1e-05")), ("1e9", twl(1000000000))]),
    # The slider set outlives the lens: each row first gives it two entries.
    ("slider set", "entries", ["slider_sheet", CLICK + "cell 4 11", "2", CLICK + "cell 4 11"],
     [("3", TAKEN), ("33", beyond("Entries", 0, 32, 33)), ("-1", beyond("Entries", 0, 32, -1))]),
    # A command's dialog form: its integer fields take what the command takes (it judges the
    # surfaces itself) and refuse what no int holds in the words of a typed line.
    ("draw's dialog form", "first surface", DRAW_FORM + [KEY + "Down"] * 3,
     [("2", TAKEN), ("-1", TAKEN), ("1e10", ABOVE_CELL), ("2147483648", ["Error in draw: ", "Constant out of range: 2147483648"]),
      ("2.5", NOT_INT), ("abc", ["Error in draw: ", "Unknown name: abc"]), ("1+1", TAKEN)]),
    ("draw's dialog form", "default rays", DRAW_FORM + [KEY + "Down"] * 5,
     [("0", TAKEN), ("-3", TAKEN), ("100000", ABOVE_CELL), ("-1e10", ["The value must not be below -9999."]),
      ("0.5", NOT_INT)]),
    # The optimization conditions are set by their commands, a refusal in their words; the
    # cell then shows the value kept.
    ("optimization conditions", "damping", ["condition_sheet 3"],
     [("0.01", Taken(["OPDF               0.010000"])), ("-1", ["Error in OPDF: ", "OPDF must be 0 or more, not -1."])]),
    # The operands sheet: a weight is 0 or more and a number; a definition compiles, refers only
    # to operands before it, and holds no constant beyond the doubles (1e400 was infinity, and
    # the error function with it); a typed line there runs no command.
    ("operands", "weight", ["operands_sheet", CLICK + "cell 1 14"],
     [("3", TAKEN), ("0", TAKEN), ("1+2", TAKEN), ("-1", ["A weight must not be negative."]),
      ("-1e-300", ["A weight must not be negative."]), ("1e400", ["Error while compiling", "Constant out of range: 1e400"]),
      ("abc", UNKNOWN)]),
    # A name is a text: a line there runs no command; one wider than the cell is refused, in
    # words, never cut into another name.
    ("operands", "name", ["operands_sheet", CLICK + "cell 1 26"],
     [("short", TAKEN), ('x"y', ["An operand name may hold at most 12 characters and no double quote."]),
      ("a; quit", TAKEN), ("abcdefghijkl", ["The text takes 12 bytes and the cell holds 10: nothing is entered."])]),
    ("operands", "definition", ["operands_sheet", CLICK + "cell 1 40"],
     [("SA", TAKEN), ("OP1", BAD_OPERAND), ("OP2", BAD_OPERAND), ("OP0", BAD_OPERAND), ("1e400", BAD_OPERAND),
      ("EFL*1e400", BAD_OPERAND), ("EFL; quit", BAD_OPERAND)]),
    # The paraxial set-up's aperture cells refuse what EBR, NAO and FNO refuse, in their words.
    ("paraxial set-up", "entrance beam radius", ["setup_sheet", CLICK + "cell 2 35"],
     [("3", TAKEN), ("0", ["The entrance beam radius must not be zero: no ray would pass the stop."])]),
    ("paraxial set-up", "image NA", ["setup_sheet", CLICK + "cell 5 35"],
     [("0.02", TAKEN), ("0", ["The numerical aperture must not be zero."]),
      ("1.5", ["The numerical aperture must not be above 1."], ["outside"])]),
    # The image NA's most is the image space's index (air) and the f-number's least 0.5 over
    # it, once the media are known: inside lens entry they are not, and 1.5 and 0.1 are taken.
    ("paraxial set-up", "f-number", ["setup_sheet", CLICK + "cell 6 35"],
     [("20", TAKEN), ("0", ["The f-number must not be zero."]), ("0.1", ["The f-number must be at least 0.5."], ["outside"])]),
    ("paraxial set-up", "object distance", ["setup_sheet", CLICK + "cell 2 110"],
     [("400", TAKEN), ("0", ["Object distance must not be 0; 0.0 is refused."])]),
    ("paraxial set-up", "pupil sampling", ["setup_sheet", CLICK + "cell 7 35"],
     [("20", TAKEN), ("0", above_zero("SDAD", "0.0")), ("-3", above_zero("SDAD", "-3.0")),
      ("1e300", finer_than_lattice("1.0e+300"))]),
]
STATES = {"outside": ([], []), "inside LEN ... END": (["LEN"], ["END"])}
MARK = 'printf "@@ %s %d\\n"'
PLACEMENT = "\x1bplacement areas"


def row_lines(index, opening, value, state, after):
    """The row's lines; `after`, a value the cell takes typed after a refused one, shows the
    cell still takes values (None for none)."""
    lead, tail = STATES[state]
    follow = [after, PLACEMENT] if after else []
    return (["open lens current . base.len no"] + lead + [MARK % ("row", index)] + opening + [PLACEMENT, value, PLACEMENT]
            + follow + ["\x1bkey Ctrl+Enter"] + tail + ["\x1bwindows ", MARK % ("end", index),
                                                    f"file_save_under_quiet lens current . row{index}.len"])


def taken_after(values, state):
    """The first value of the cell's list that it takes in this state."""
    for value in values:
        if isinstance(value[1], Taken) and state in (value[2:] or [STATES])[0]:
            return value[0]
    return None


def sheet_rows(report, exact=False):
    """What the sheet's area shows, row by row, in one `# placement areas` report; without its
    blanks unless exact: a cell that took a value shows it in a layout of its own, but one that
    refused it shows its value again as the sheet drew it."""
    rows, inside = [], False
    for line in report:
        if line.startswith("area "):
            inside = line.startswith("area 3 ")
        elif inside and re.match(r"  \d+: ", line):
            row = line.split(": ", 1)[1]
            rows.append(row if exact else "".join(row.split()))
    return rows


def row_part(output, index):
    part = output.split("@@ row %d\n" % index, 1)[-1].split("@@ end %d\n" % index, 1)[0]
    reports, words, current = [], [], None
    typed_value = False
    closed = not any(line.startswith("command window ") and "sheet area" in line for line in part.splitlines())
    for line in part.splitlines():
        if line.startswith("frame client at"):
            current = []
            reports.append(current)
        elif current is not None and (line.startswith(("window ", "area ", "dialog ")) or re.match(r"  \d+: ", line)):
            current.append(line)
        else:
            current = None
            if len(reports) == 1 and line.startswith("> "):
                typed_value = True
            elif typed_value and len(reports) == 1 and line:
                words.append(line)
    return reports, words, closed


def without_stamp(text):
    return None if text is None else text.split("\n", 1)[-1]


def main():
    program = os.path.abspath(sys.argv[1])
    # Each refused value twice: alone, the lens saved after it compared; then followed by the
    # value the cell takes, which must reach the cell.
    cases = [(sheet, cell, opening, value[0], value[1], state, after) for state in STATES
             for sheet, cell, opening, values in CELLS for value in values if state in (value[2:] or [STATES])[0]
             for after in [None] + ([] if isinstance(value[1], Taken) else [taken_after(values, state)] if
                                    taken_after(values, state) else [])]
    typed = list(LENS)
    for index, (_, _, opening, value, _, state, after) in enumerate(cases):
        typed += row_lines(index, opening, value, state, after)
    names = ["base.len"] + [f"row{index}.len" for index in range(len(cases))]
    output, saved = run_session.run_typed(program, typed + ["quit"], [], box_answers="no", read_back=names)
    base = without_stamp(saved["base.len"])
    failures = []
    for index, (sheet, cell, _, value, expected, state, after) in enumerate(cases):
        reports, words, closed = row_part(output, index)
        problems = [] if closed else ["one Ctrl+Enter left the sheet open"]
        if len(reports) != (3 if after else 2):
            problems.append(f"{len(reports)} placement reports")
        elif after and sheet_rows(reports[2]) == sheet_rows(reports[1]):
            problems.append(f"{after!r} typed after the refusal did not reach the cell")
        else:
            refused = not isinstance(expected, Taken)
            before, after = sheet_rows(reports[0], refused), sheet_rows(reports[1], refused)
            if not before:
                problems.append("no sheet shown")
            if isinstance(expected, Taken):
                if before == after:
                    problems.append("the value taken did not change the sheet's rows: the row never reached its cell")
                elif isinstance(expected, Shows) and expected.text not in "".join(after):
                    problems.append(f"the sheet does not show {expected.text!r} after it")
            elif before != after:
                problems.append("the refused value changed the sheet's rows:\n" + "\n".join(
                    f"  before {a}\n  after  {b}" for a, b in zip(before, after) if a != b))
        if words != expected:
            problems.append(f"said {words!r}, not {expected!r}")
        if not isinstance(expected, Taken) and not after and without_stamp(saved[f"row{index}.len"]) != base:
            problems.append("the lens saved after the refusal differs from the lens before it")
        if problems:
            failures.append(f"{value!r} on the {sheet} sheet's {cell}, {state}: " + "; ".join(problems))
    if failures:
        failures.append("---- whole transcript ----\n" + output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
