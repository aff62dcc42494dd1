#!/usr/bin/env python3
"""The getting-started guide's design job on a desktop (Xvfb with openbox), done with the
menus and the sheets instead of typed commands:

- File/New lens, its questions answered with two surfaces and the title; in the lens sheet
  that opens, a third surface inserted with Insert on the image's row number, and the
  guide's doublet typed cell by cell (each cell clicked with the mouse, its value typed with
  Enter): the beam radius, the field angle, the radii, thicknesses and glasses, and the last
  thickness's solve PY 0;
- Analysis/Optimization sheets/Variables: the Curvatures button makes the curvatures vary;
- Analysis/Optimization sheets/Operands: EFL typed into the definition cell, made a
  constraint with Space on its kind, its target 100 typed into its WT/TARGET cell, and SPOT
  typed on the row's number, which adds it as the next operand;
- lines that are neither an operand nor a command, typed on a row's number, fail and leave
  the sheet drawn with its headings above and its rows once each, in order, each painted as
  before, and the operands as they were;
- Analysis/Optimize, answered with Enter: the spot's RMS radius falls and the focal length
  ends at 100;
- Analysis/Optimization sheets/Surface tolerances, closed with the check mark;
- Analysis/Tolerance analysis: the listing with its totals and compensator statistics;
- Graphics/Export STEP..., its file dialog answered with Enter: the file is on disk;
- each table sheet of Analysis/Optimization sheets (operands, variables, surface and element
  tolerances) closed and opened again opens as tall as it first did, and as tall as the user
  then dragged it, with its headings and at least four rows below them;
- Shift+Esc cancels the operands and the variables sheet with the focus in the command line
  (while a cell's typed value waits there) and with the focus in the sheet (after the rows'
  pop-up menu, opened with a right click, was dismissed): the sheet closes and its table is
  as it was.

Each result is read where the user sees it: the output log that echoes the text window
(`stp olog On`), or the folder. Screenshots of each step stay in the folder given.

Usage: design_job.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import menu_walk  # noqa: E402
import xsession  # noqa: E402

# The guide's doublet, as its section 2 gives it, cell by cell of the lens sheet: the row
# (its surface's label), the field counted from 0 between the rules ("Entrance beam radius",
# "Field angle" for the system line), and what is typed into it.
SYSTEM_CELLS = [(r"^Entrance beam radius", 0, "10"), (r"^Entrance beam radius", 1, "2")]
SURFACE_CELLS = [("AST", 1, "60"), ("AST", 2, "6"), ("AST", 4, "N-BK7"),
                 ("2", 1, "-40"), ("2", 2, "2.5"), ("2", 4, "N-F2"),
                 ("3", 1, "-150"), ("3", 2, "95"), ("3", 2, "PY 0")]
# Lines typed into the operands sheet on a row's number (clicked) that are neither an
# operand nor a command: the row, the line.
FAILED_LINES = [(1, "xyz"), (2, "qqq"), (1, "zzz")]
# What the sheet then shows on each surface's row: radius, thickness, glass.
SHEET_ROWS = {"AST": ("60.000000", "6.000000", "N-BK7"), "2": ("-40.000000", "2.500000", "N-F2"),
              "3": ("-150.000000", None, "AIR")}
NUMBER = r"(-?\d+\.\d+(?:e[-+]\d+)?|--)"
# The table sheets whose height follows their rows: the menu item, and the rows shown below
# their headings that they open with at least (the element tolerances ask a row for each
# surface and two more).
TABLE_SHEETS = [("Analysis/Optimization sheets/Operands", 4),
                ("Analysis/Optimization sheets/Variables", 3),
                ("Analysis/Optimization sheets/Surface tolerances", 4),
                ("Analysis/Optimization sheets/Element tolerances", 1)]
# Rows dragged onto a sheet's window by its lower edge.
DRAGGED_ROWS = 3
# The sheets Shift+Esc cancels, the focus in the command line and then in the sheet: the menu
# item, the typed listing of its table, and the last line that listing shows.
ESCAPED_SHEETS = [("Analysis/Optimization sheets/Operands", "ope 3", r"^Error function"),
                  ("Analysis/Optimization sheets/Variables", "var -1", r"^V 3 ")]


def value(text):
    return 0.0 if text == "--" else float(text)


def row_cells(area, rows, ink):
    """The pixels of the sheet's rows as painted where the program says they are: the
    headings (key "N"), and each numbered row's definition (key: its number)."""
    cells = {}
    if not area:
        return cells
    ax, ay, _, _ = area["rect"]
    cw, ch = area["cell"]
    width = fs.SCREEN[0]
    for y, text in rows:
        m = re.match(r"^ +(\d+)\|", text)
        if "WT/TARGET" in text:
            key, column = "N", 0
        elif m and text.count("|") >= 4:
            key, column = int(m[1]), text.rindex("|") + 1
        else:
            continue
        left = ax + int(area["margin"]) + (column - int(area["column"])) * cw
        top = ay + y
        cells[key] = tuple(ink[(top + r) * width + left:(top + r) * width + left + 8 * cw] for r in range(ch))
    return cells


class Job(menu_walk.Walk):
    def shot(self, name):
        self.screenshot(name)

    def typed(self, text, question=False):
        """A line typed into the command line for the current cell (or as the answer to a
        question, which the log echoes), and Enter; back once the program has taken it."""
        before = self.before_keys(question)
        subprocess.run(["xdotool", "type", "--delay", "40", "--", text], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=30)
        self.key("Return")
        self.taken(before)

    def before_keys(self, question=False):
        """What taken compares with: the sheet's rows (none while a question waits, which
        holds requests up) and the log's length, before keys are pressed."""
        return None if question else self.sheet_rows()[1], os.path.getsize(self.log.path)

    def taken(self, before, seconds=10):
        """Keys reach the program by the X server, a request by its socket, and the program
        may take the request first: what keys sent before a request do is waited for, the
        sheet's rows other than before or a line more in the log. (Keys that change neither
        only cost the time.)"""
        rows, size = before
        self.until(lambda: os.path.getsize(self.log.path) != size or (rows is not None and self.sheet_rows()[1] != rows),
                   seconds)

    def sheet_shown(self, shown=True):
        """The sheet's area once the sheet shows (or None once it is closed, shown False)."""
        return self.until(lambda: self.sheet_rows()[0], done=lambda area: (area is not None) == shown)

    def keys(self, *names):
        for name in names:
            self.key(name)
            time.sleep(0.3)

    def open_sheet(self, path):
        self.log.new_text()
        answer = self.send("\x1bmenu " + path)
        if not answer.startswith("OK"):
            self.problems.append(f"{path}: the menu item could not be chosen ({answer})")
        self.sheet_shown()

    def close_sheet(self, name):
        self.shot(name)
        self.key("ctrl+Return")
        self.sheet_shown(False)

    def sheet_rows(self):
        """The rows the command window's sheet shows, and the area they lie in."""
        report = self.keru.placement()
        area = (report or {"areas": {}})["areas"].get(3)
        return area, (area["rows"] if area else [])

    def click_row(self, row_pattern, column_of, button=1):
        """A click on the character of the sheet row that matches which column_of(row's text)
        names (counted from 0): False when the sheet shows no such row."""
        area, rows = self.sheet_rows()
        row = next(((y, t) for y, t in rows if re.search(row_pattern, t)), None)
        if row is None:
            self.problems.append(f"the sheet shows no row {row_pattern!r}: " + " / ".join(t.strip() for _, t in rows))
            return False
        y, text = row
        ax, ay, _, _ = area["rect"]
        cw, ch = area["cell"]
        x = ax + int(area["margin"]) + (column_of(text) - int(area["column"])) * cw + cw // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(ay + y + ch // 2), "click", str(button)],
                       env=dict(os.environ, DISPLAY=self.display), check=True, timeout=30)
        time.sleep(0.6)
        return True

    def click_field(self, row_pattern, field):
        """A click on the first character of a field of the sheet row that matches (fields
        lie between the rules "|"): False when the sheet shows no such row."""
        def first_character(text):
            starts = [0] + [m.end() for m in re.finditer(r"\|", text)]
            return starts[field] + len(text[starts[field]:]) - len(text[starts[field]:].lstrip())
        return self.click_row(row_pattern, first_character)

    def new_lens(self, answers):
        """File/New lens, its questions (surfaces, title) answered, and the lens sheet it opens."""
        self.log.new_text()
        self.send("\x1bmenu File/New lens")
        for answer in answers:
            self.log.wait(r"<< (surfaces|title):")
            self.keys("ctrl+a")
            self.typed(answer, question=True)
        self.sheet_shown()

    def type_cells(self, system_cells, surface_cells):
        """Each cell clicked and its value typed: the system line's (row pattern, field, text),
        then the surfaces' (label, field, text)."""
        for row, field, text in system_cells:
            if self.click_field(row, field):
                self.keys("ctrl+a")
                self.typed(text)
        for surface, field, text in surface_cells:
            if self.click_field(rf"^ *{surface} \|", field):
                self.keys("ctrl+a")
                self.typed(text)

    def enter_lens(self):
        """The guide's doublet from File/New lens and the lens sheet."""
        self.new_lens(("2", "My achromat"))
        self.shot("new_lens_sheet")
        # A surface more: Insert on the image surface's row number adds one before it.
        if self.click_field(r"^ IMS \|", 0):
            before = self.before_keys()
            self.keys("BackSpace", "Insert")
            self.taken(before)
        self.type_cells(SYSTEM_CELLS, SURFACE_CELLS)
        self.shot("lens_sheet")
        _, rows = self.sheet_rows()
        for surface, (radius, thickness, glass) in SHEET_ROWS.items():
            row = next((t for _, t in rows if re.match(rf"^ *{surface} \|", t)), "")
            fields = [f.split()[0] if f.split() else "" for f in row.split("|")]
            if len(fields) < 5 or fields[1] != radius or (thickness and fields[2] != thickness) or fields[4] != glass:
                self.problems.append(f"the lens sheet's surface {surface} does not read {radius}, {thickness}, "
                                     f"{glass}: {row.strip()!r}")
        self.key("ctrl+Return")
        self.sheet_shown(False)

    def drag(self, start, end):
        """A drag with the left button; what it does is waited for by the caller."""
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["xdotool", "mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1"], env=env,
                       check=True, timeout=30)
        for k in range(1, 6):
            subprocess.run(["xdotool", "mousemove", "--sync", str(start[0] + (end[0] - start[0]) * k // 5),
                            str(start[1] + (end[1] - start[1]) * k // 5)], env=env, check=True, timeout=30)
        subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True, timeout=30)

    def sheet_window(self):
        """The command window's rectangle and its sheet area (None when no sheet shows)."""
        report = self.keru.placement() or {"windows": [], "areas": {}}
        rect = next((r for name, r in report["windows"] if name.startswith("window 3 ")), None)
        return rect, report["areas"].get(3)

    def listing(self, line, pattern, seconds=fs.PATIENCE):
        """What the text window shows after a line run for the check alone."""
        self.log.new_text()
        self.send(line)
        return self.log.wait(pattern, seconds)


def row_height(area):
    """The sheet's row pitch: the least step between the rows it lists."""
    tops = [y for y, _ in area["rows"]]
    return min((b - a for a, b in zip(tops, tops[1:]) if b > a), default=area["cell"][1])


def rows_below_headings(area):
    """Whole rows the sheet area shows below its heading lines."""
    _, _, _, height = area["rect"]
    headings = sum(1 for _, t in area["rows"] if not re.match(r"^ *\d+ *\|", t) and "|" not in t)
    return height // area["cell"][1] - headings


def sheet_sizes(job):
    """Each table sheet: opened, closed, opened again at the size it first had; dragged taller
    by its lower edge, closed, opened again at the dragged size."""
    for path, fewest in TABLE_SHEETS:
        name = path.rsplit("/", 1)[1].replace(" ", "_").lower()
        heights = []
        for step in ("opened", "reopened", "dragged", "reopened_dragged"):
            if step != "dragged":
                job.open_sheet(path)
            rect, area = job.sheet_window()
            if rect is None or area is None:
                job.problems.append(f"{path} ({step}): no sheet shows")
                break
            if step == "dragged":
                x, y, w, h = rect
                before = rect
                job.drag((x + w // 2, y + h - 2), (x + w // 2, y + h - 2 + DRAGGED_ROWS * row_height(area)))
                # The window manager and then the program take the drag in their time: the
                # window's size once it has changed and stays.
                deadline = time.monotonic() + fs.PATIENCE
                last = before
                while time.monotonic() < deadline:
                    time.sleep(0.3)
                    rect, area = job.sheet_window()
                    if rect != before and rect == last:
                        break
                    last = rect
                if rect is None or area is None:
                    job.problems.append(f"{path} ({step}): no sheet shows")
                    break
            heights.append(rect[3])
            job.shot(f"size_{name}_{step}")
            if rows_below_headings(area) < fewest:
                job.problems.append(f"{path} ({step}) shows {rows_below_headings(area)} rows below its headings, "
                                    f"fewer than {fewest}")
            if step != "reopened":
                job.key("ctrl+Return")
                job.sheet_shown(False)
        if len(heights) < 4:
            continue
        # Opened again at the dragged height to the nearest whole row.
        pitch = row_height(area)
        if heights[1] != heights[0] or heights[2] <= heights[0] or abs(heights[3] - heights[2]) > pitch // 2:
            job.problems.append(f"{path}: window heights opened, reopened, dragged, reopened {heights}, not "
                                f"{heights[0]}, {heights[0]}, more, the dragged height to {pitch // 2} pixels")


def shift_escape(job):
    """Shift+Esc with the focus in the command line and in the sheet cancels the sheet: it
    closes, and its table lists as before."""
    for path, line, end in ESCAPED_SHEETS:
        before = job.listing(line, end)
        for focus in ("command line", "sheet"):
            job.open_sheet(path)
            rect, area = job.sheet_window()
            if rect is None or area is None:
                job.problems.append(f"{path}: no sheet shows")
                continue
            numbered = next(((y, t) for y, t in area["rows"] if re.match(r"^ *1 *\|", t)), None)
            if focus == "command line":
                # A cell's value typed and waiting in the command line.
                subprocess.run(["xdotool", "type", "--delay", "40", "--", "12"],
                               env=dict(os.environ, DISPLAY=job.display), check=True, timeout=30)
            elif numbered:
                ax, ay, _, _ = area["rect"]
                cw, ch = area["cell"]
                windows = job.top_windows()

                def pop_up():
                    return job.top_windows().keys() - windows.keys()
                subprocess.run(["xdotool", "mousemove", "--sync", str(ax + int(area["margin"]) + cw),
                                str(ay + numbered[0] + ch // 2), "click", "3"],
                               env=dict(os.environ, DISPLAY=job.display), check=True, timeout=30)
                # The Esc for the pop-up, once it shows; the Shift+Esc for the sheet once it is gone.
                if not job.until(pop_up):
                    job.problems.append(f"a right click on row 1's number of {path} shows no pop-up menu")
                job.key("Escape")
                job.until(lambda: not pop_up())
            job.shot(f"shift_escape_{path.rsplit('/', 1)[1].lower()}_{focus.replace(' ', '_')}")
            job.key("shift+Escape")
            if job.sheet_shown(False) is not None:
                job.problems.append(f"Shift+Esc with the focus in the {focus} did not cancel {path}")
                job.key("ctrl+Return")
                job.sheet_shown(False)
            after = job.listing(line, end)
            strip = lambda text: [l for l in text.splitlines() if not l.startswith((">>", "<<"))]
            if strip(after) != strip(before):
                job.problems.append(f"Shift+Esc with the focus in the {focus} on {path} changed its table:\n"
                                    f"{before}\n{after}")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.desktop(program, shots, "design_job") as (display, root, keru):
        job = Job(keru, root, display, shots)
        keru.run("stp olog On")
        job.baseline = job.top_windows()
        job.enter_lens()
        shown = job.listing("paraxial_constants", r"Optical invariant")
        # 99.27 by a paraxial trace of the prescription with the glasses' d-line indices.
        if not re.search(r"Effective focal length +99\.2\d+", shown):
            problems.append("the doublet entered in the lens sheet is not the guide's (focal length near 100):\n" + shown)

        job.open_sheet("Analysis/Optimization sheets/Variables")
        job.send("\x1bclick heading 3 3")
        job.send("\x1bclick heading 3 3")
        job.sheet_rows()  # the report comes after the clicks
        job.close_sheet("variables")
        shown = job.listing("var -1", r"^V 3 ")
        if not all(re.search(rf"^V {k} +{k} .* CV ", shown, re.M) for k in (1, 2, 3)):
            problems.append("the Curvatures button of the variables sheet did not make CV 1 to 3 vary:\n" + shown)

        job.open_sheet("Analysis/Optimization sheets/Operands")
        job.typed("EFL")
        job.keys("Left", "Left", "Left", "space", "Right")
        job.typed("100")
        job.keys("Left", "Left")
        job.typed("SPOT")
        # Each failed line leaves the sheet drawn as it was: headings above, its rows once
        # each and in order, each painted as before.
        painted = {}
        for k, (row, line) in enumerate(FAILED_LINES):
            job.log.new_text()
            job.click_field(rf"^ +{row}\|", 0)
            job.typed(line)
            said = job.log.wait(r"Unknown name: ")
            area, rows = job.sheet_rows()
            ink = fs.screenshot(display, os.path.join(shots, f"failed_line_{k}.png"))
            numbers = [int(m[1]) for _, t in rows if (m := re.match(r"^ +(\d+)\|", t))]
            drawn = "its headings first" if rows and "WT/TARGET" in rows[0][1] else "no headings first"
            if numbers != [1, 2]:
                drawn = f"the rows {numbers}"
            for key, cell in row_cells(area, rows, ink).items():
                if painted.setdefault(key, cell) != cell:
                    drawn = f"row {key} painted otherwise than before"
            if "Unknown name" not in said or drawn != "its headings first":
                problems.append(f"{line} typed on row {row}'s number: the operands sheet shows {drawn}: " +
                                " / ".join(t.strip() for _, t in rows) + "\n" + said)
        job.close_sheet("operands")
        shown = job.listing("ope 3", r"^Error function")
        if not re.search(r"^O 1 +C +100\.000000 .* EFL", shown, re.M):
            problems.append("the operands sheet did not keep the constraint EFL with its target 100:\n" + shown)
        if not re.search(r"^O 2 +M +1\.000000 .* SPOT", shown, re.M):
            problems.append("SPOT typed on the row's number did not become operand 2:\n" + shown)


        job.log.new_text()
        job.send("\x1bmenu Analysis/Optimize")
        result = job.settle("Analysis/Optimize")
        text = job.log.new_text()
        if result != "done" or menu_walk.FAULTS.search(text):
            problems.append(f"Analysis/Optimize with its offered answers: {result}\n" + text)
        rows = re.findall(rf"^ *(\d+) +{NUMBER} +{NUMBER} +{NUMBER}", text, re.M)
        if len(rows) < 2 or value(rows[-1][2]) >= value(rows[0][2]):
            problems.append("Optimize from the menu did not lower the spot's RMS radius:\n" + text)
        job.shot("optimized")
        shown = job.listing("paraxial_constants", r"Optical invariant")
        if not re.search(r"Effective focal length +100\.0000", shown):
            problems.append("after Optimize the focal length is not held at 100:\n" + shown)

        job.open_sheet("Analysis/Optimization sheets/Surface tolerances")
        job.close_sheet("tolerances")
        job.choose("Analysis/Tolerance analysis")
        job.shot("tolerance_analysis")
        log = job.log.whole(r"COMPENSATOR STATISTICS")
        for heading in ("SENSITIVITY ANALYSIS", "TOTALS WITH COMPENSATION", "ESTIMATE", "Worst case",
                        "COMPENSATOR STATISTICS"):
            if heading not in log:
                problems.append(f"Analysis/Tolerance analysis: the text window shows no {heading}")

        job.choose("Graphics/Export STEP...")
        log = job.log.whole(r"STEP file saved as")
        written = glob.glob(os.path.join(root, "**", "*.stp"), recursive=True)
        if "STEP file saved as" not in log or not written:
            problems.append(f"Graphics/Export STEP... wrote no STEP file (files: {written})")
        elif not open(written[0], encoding="latin-1").read().startswith("ISO-10303-21;"):
            problems.append(f"{written[0]} is no STEP file")
        job.shot("exported")
        sheet_sizes(job)
        shift_escape(job)
        problems += job.problems
    return fs.reported(problems, "the guide's design job from the menus and sheets", shots)


if __name__ == "__main__":
    sys.exit(main())
