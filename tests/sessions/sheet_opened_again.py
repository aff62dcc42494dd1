#!/usr/bin/env python3
"""A sheet opened again while it is open is shown again, not stacked: every sheet the
program has, opened by its command and by its menu item, then opened again the same way,
is one spreadsheet level, which one Ctrl+Enter (or, for the lens sheet, Shift+Esc) closes.

Each row is one run of the real program, headless, on the sample triplet: the sheet is
opened, the cursor moved (so that showing the sheet again must keep it where it was),
the sheet opened again, and Ctrl+Enter pressed once. `# windows` names the spreadsheet's
size while a level is open, and `# placement` gives the command window's caption, which
names each open level ("Lens < Lens" for two). The row holds when the caption names the
sheet once after the second opening and no spreadsheet is left after the one Ctrl+Enter.
Headless, the second opening says "Sheet shown again" with the sheet's caption and the rows
it printed: the row holds when that line names the sheet as the caption does and counts at
least the rows the sheet shows after it (a sheet that printed nothing, or was not printed
again, cannot pass). The lens sheet's rows also type a value before and after the second opening: the lens
then lists as when the same keys and values are typed with one opening (the cursor stayed
where it was), and Shift+Esc goes back to the lens the first opening found. The table sheet
is printed again as at its first opening (its procedure is told it is shown) and a value
typed after the second opening lands in the cell its cursor kept; the element drawing asked
for again for another element shows that element.

Usage: sheet_opened_again.py <kerugui>
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

KEY = "\x1bkey "
MENU = "\x1bmenu "
TRIPLET = ["open lens current . triplet.len yes"]
TABLE_FILE = os.path.join(HERE, "database", "sheet.cdb")
TABLE = ['db_open "../../sheet.cdb"']
# Sheets that list surfaces or elements need a lens with elements: the triplet has three.
# (sheet, set-up lines, the ways it is opened: typed lines or a menu item)
ROWS = [
    ("lens", TRIPLET, ["new_lens 0", 'new_lens 0, 1, 0, ""', MENU + "Lens/Lens spreadsheet"]),
    # The lens sheet under the system data sheet its System button opens: the level above
    # closes and the lens sheet is the one level left.
    ("lens under another sheet", TRIPLET + ["new_lens 0", "condition_sheet 6"],
     ["new_lens 0", MENU + "Lens/Lens spreadsheet"]),
    ("wavelengths", TRIPLET, ["wavelengths_sheet", MENU + "Lens/Wavelengths"]),
    ("variables", TRIPLET, ["variables_sheet", MENU + "Analysis/Optimization sheets/Variables"]),
    # A line typed in the operands sheet is an operand's definition: the menu opens it again.
    ("operands", TRIPLET, [MENU + "Analysis/Optimization sheets/Operands"]),
    ("surface tolerances", TRIPLET, ["tolerance_sheet", MENU + "Analysis/Optimization sheets/Surface tolerances"]),
    ("element tolerances", TRIPLET,
     ["element_tolerance_sheet", MENU + "Analysis/Optimization sheets/Element tolerances"]),
    ("drawing conditions", TRIPLET, ["condition_sheet 0"]),
    ("optimization conditions", TRIPLET, ["condition_sheet 3"]),
    ("spot settings", TRIPLET, ["condition_sheet 4"]),
    ("system data", TRIPLET, ["condition_sheet 6"]),
    ("system notes", TRIPLET, ["condition_sheet 7"]),
    ("object point", TRIPLET, ["object_point_sheet"]),
    ("element drawing", TRIPLET, ["element_edit 1"]),
    # Asked for again for another element, it shows that element.
    ("element drawing, another element", TRIPLET, ["element_edit 1"]),
    ("paraxial set-up", TRIPLET, ["setup_sheet"]),
    # A line typed on a number cell of the table sheet that is no formula is a command the
    # sheet runs: the cursor goes to the second row's focal length first.
    ("table", TABLE, ["db_open_sheet"]),
]
# Keys pressed after the first opening, by sheet, and what the second opening shows, with
# the lines typed after it: a value goes into the cell the keys chose, where the second
# opening kept the cursor.
CURSOR_MOVES = {"table": ["Right", "Down"]}
OPENED_SECOND = {"element drawing, another element": "element_edit 3"}
SHOWN_AFTER = {"table": (["12.5"], re.compile(r"^\s*\d+: +2 +\|L2 +\| +12\.5000\|")),
               "element drawing, another element": ([], re.compile(r"^\s*\d+: Element Surfaces 3 - 4\b"))}
# What the second opening prints, by sheet, besides showing one level: the table's procedure
# is told the sheet is shown, as at its first opening.
SHOWN_AGAIN = {"table": ["Table action 43 at row 0, column 0", "Table action 41 at row 0, column 0"]}
# A line typed while a sheet is open is the sheet's (a cell's text, or a command the sheet
# runs): the parts of the output are told apart by the status bar's report instead.
MARK = "\x1bstatus "
PARTS = ("first", "again", "closed")
# The lens sheet's cursor, moved down before the second opening, and the value typed there
# afterwards: the lens then lists as when the same keys and value are typed with one opening.
LENS_CURSOR_MOVES = 4
LENS_VALUE = "77.5"
# A value typed before the second opening: a discarding close leaves it too.
LENS_EARLIER_VALUE = "66.5"
# Ctrl+Enter keeps the sheet's edits; Shift+Esc leaves them, back to the lens the first
# opening found (the second opening takes no new starting point).
CLOSES = ("Ctrl+Enter",)
LENS_CLOSES = ("Ctrl+Enter", "Shift+Esc")
DISCARDING = ("Shift+Esc",)


def typed_lines(name, setup, opener, lens, close, again=True):
    lines = list(setup) + [opener] + [KEY + key for key in CURSOR_MOVES.get(name, [])] + [MARK]
    if lens:
        lines += [KEY + "Down"] * LENS_CURSOR_MOVES + [LENS_EARLIER_VALUE]
    lines += ([OPENED_SECOND.get(name, opener)] if again else []) + [MARK] + SHOWN_AFTER.get(name, ([], None))[0]
    lines += ["\x1bplacement areas", "\x1bwindows "]
    if lens:
        lines += [LENS_VALUE]
    lines += [KEY + close, MARK, "\x1bwindows "]
    if lens:
        lines += ["list_surfaces_radius"]
    return lines + ["quit"]


def run(program, name, setup, opener, lens, close, again=True):
    with run_session.run_folder("keru-sheet-again-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        shutil.copy(TABLE_FILE, root)
        typed = typed_lines(name, setup, opener, lens, close, again)
        environment = run_session.headless_environment(root, config)
        if close in DISCARDING:
            # Its question "Discard the changes?" answered Yes.
            environment["KERU_BOX_ANSWERS"] = "yes"
        result = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=240)
    return result.stdout


def parts(output):
    """The output after each status report, by the part's name."""
    found = {}
    name = None
    for line in output.splitlines():
        if line.startswith("status:") and len(found) < len(PARTS):
            name = PARTS[len(found)]
            found[name] = []
        elif name:
            found[name].append(line)
    return found


def sheet_rows(lines):
    """The rows the sheet's area holds in the `# placement areas` report (its scrolling rows
    with the fixed heading lines)."""
    rows, inside = 0, False
    for line in lines:
        if line.startswith("area "):
            inside = line.startswith("area 3 ")
        elif inside and re.match(r"  \d+: ", line):
            rows += 1
    return rows


def listing(lines):
    return [line for line in lines if re.match(r"\s*(OBJ|AST|IMS|\d+)\s", line)]


def check(name, opener, lens, close, output, once):
    shown = parts(output)
    label = f"{name} opened again by {opener.replace(MENU, 'menu ')!r}, closed by {close}"
    if len(shown) != len(PARTS):
        return f"{label}: the run did not reach its status reports:\n{output}"
    captions = [line for line in shown["again"] if re.match(r'\s*window 3 "', line)]
    reports = [line for line in shown["first"] if line.startswith("Sheet shown again: ")]
    sheet_after_close = [line for line in shown["closed"] if "sheet area" in line]
    faults = []
    if not any("sheet area" in line for line in shown["again"]):
        faults.append("no sheet shown after the second opening")
    if len(captions) != 1 or "<" in captions[0]:
        faults.append(f"the command window's caption names more than one level: {captions}")
    else:
        caption = re.match(r'\s*window 3 "([^"]*)"', captions[0]).group(1)
        rows = sheet_rows(shown["again"])
        said = re.fullmatch(r'Sheet shown again: "(.*)", (\d+) rows', reports[0]) if len(reports) == 1 else None
        # A sheet taller than its window prints more rows than it shows.
        if not said or said.group(1) != caption or rows == 0 or int(said.group(2)) < rows:
            faults.append(f"the second opening did not say it printed the sheet's {rows} rows again: {reports}")
    if sheet_after_close:
        faults.append(f"a sheet is left after one {close}: {sheet_after_close}")
    # What the second opening printed comes before the second status report.
    if [line for line in shown["first"] if line in SHOWN_AGAIN.get(name, [])] != SHOWN_AGAIN.get(name, []):
        faults.append("the sheet was not shown again as at its first opening")
    if name in SHOWN_AFTER and not any(SHOWN_AFTER[name][1].match(line) for line in shown["again"]):
        faults.append("after the second opening the sheet does not show what it was asked for, or the value typed "
                      "went elsewhere than the cursor's cell")
    if lens:
        expected = listing(parts(once).get("closed", []))
        if not expected or listing(shown["closed"]) != expected:
            faults.append("the value typed went elsewhere than with one opening:\n" + "\n".join(listing(shown["closed"])) +
                          "\nwith one opening:\n" + "\n".join(expected))
    return f"{label}: " + "; ".join(faults) + f"\n{output}" if faults else None


def main():
    program = os.path.abspath(sys.argv[1])
    cases = [(name, setup, opener, name == "lens", close) for name, setup, openers in ROWS for opener in openers
             for close in (LENS_CLOSES if name == "lens" else CLOSES)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        outputs = list(pool.map(lambda case: run(program, *case), cases))
        # The lens sheet's rows typed with one opening, for the cell the cursor is on and the
        # lens a discarding close goes back to.
        once = list(pool.map(lambda case: run(program, *case, False) if case[3] else "", cases))
    failures = [check(name, opener, lens, close, output, alone)
                for (name, _, opener, lens, close), output, alone in zip(cases, outputs, once)]
    return run_session.table_verdict([failure for failure in failures if failure])


if __name__ == "__main__":
    sys.exit(main())
