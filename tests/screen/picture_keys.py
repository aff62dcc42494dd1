#!/usr/bin/env python3
"""Keys typed after a click into a picture, on a desktop: one table over every kind of
graphics window the program opens and every owner of the keyboard that can stand behind it.

Usage: picture_keys.py <kerugui> <folder for the screenshots> [1|2]

With 1 or 2 it runs one half of the table: the first three kinds of picture and the
stock-lens preview, or the last three and the narrow frame, so that the halves run side by
side as two tests.

For each kind of picture (the lens drawing, a spot diagram, ray fans, a transfer-function
plot, a point-spread function, a wavefront map), drawn in a window of its own, and for each
state around it (no sheet, the lens sheet open, the drawing-conditions sheet open, text
window 1 clicked last, a question waiting for its answer), the picture is clicked and then,
one row each:

- text typed with Enter goes where the keyboard stood before the click: without a sheet it
  runs as a command line; with a sheet it replaces the value the current cell offers (the
  command line's selection survives the click);
- the arrows and Tab move the sheet's cursor, a value typed after them goes into the cell
  they reached; End keeps the offered value and adds to it; the page keys leave nothing of
  a line typed before in the command line; without a sheet Ctrl+Page Up brings back the
  last line;
- the Alt keys of the menu bar choose a menu item (Analysis > Reference ray) and F2 runs
  its shortcut;
- each sheet closes from the picture (Ctrl+Enter, Shift+Esc);
- Esc cancels a question asked in the command line, and the line typed next runs.

The stock-lens preview window, which stands outside the frame, takes the same keys after a
click into it: the arrows step its browse list, Shift+Esc leaves it.

Beside the table, with the command window given tool buttons left and right of its command
area, a frame made narrower than the command window shows the buttons, the command line and
OK, Cancel and Help side by side: none lies under another, and OK still runs the line.

One program run holds every row. Every wait is on a state: a cell showing the value, a
line of the output log, a menu's window. Exits 77 (skipped) when no X server can start.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import xsession  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.join(HERE, "..", "sessions")

# The kinds of picture: its name, the graphics window it is drawn in and the line that
# draws it. The lens drawing stays in graphics window 1, which cannot be closed; the others
# each open graphics window 2 and close it after their rows.
KINDS = [
    ("lens drawing", 1, "dialog_once = 3; draw"),
    ("spot diagram", 2, "pls"),
    ("ray fans", 2, "plr"),
    ("transfer function", 2, "plm tfr mon 2 0.0 0 0 21 No"),
    ("point-spread function", 2, "plot_psf_perspective 1 0 2 64 32 1 0 31"),
    ("wavefront map", 2, "plot_wavefront 0"),
]

# What the keyboard does in each state, after the click into the picture. With a sheet open,
# each row starts on the same cell (clicked, so that it offers its value in the command
# line), clicks the picture, presses a key (or none), types a value with Enter and looks
# where it landed: "same", in place of the value the cell offered; "below", "above",
# "right", in the cell the key moved to; "end", after the offered value (End puts the caret
# there); "cell", in some cell (a page key moves by a page, wherever the sheet's size puts
# that), never onto a line recalled from the history. Without a sheet the typed text is a
# command line that "runs"; "again" is Ctrl+Page Up's history recall, run by Enter alone.
LINE_ROWS = [("", "runs"), ("ctrl+Prior", "again")]
MENU_ROWS = [("alt+a r", "Analysis > Reference ray"), ("F2", "F2, Reference ray's shortcut")]

# Each sheet: the line that opens it, the value of the cell every row starts on, and the
# rows: key, value typed, where it lands. The values fit the cells they land in, and no
# cell holds them before.
SHEETS = {
    "the lens sheet": ("new_lens 0", "-124.1", [
        ("", "-124.011", "same"), ("Down", "-19.011", "below"), ("Up", "21.4711", "above"),
        # Tab passes the radius's solve button, a cell that takes no value.
        ("Tab Tab", "5.2611", "right"), ("End", "5", "end"), ("Next", "-500.25", "cell"),
        ("Prior", "600.25", "cell")]),
    "the drawing-conditions sheet": ("condition_sheet 0", "240", [
        ("", "245", "same"), ("Down", "1", "below"), ("Up", "1.25", "above"), ("Tab", "35", "right"),
        ("End", "5", "end"), ("Next", "2", "cell"), ("Prior", "7", "cell")]),
}
STATES = ["no sheet", "the lens sheet", "the drawing-conditions sheet", "text window 1 clicked last",
          "a question waiting"]
# A line typed after the picture was clicked asks a question in the command line (a
# thickness's surface); Esc pressed in the picture cancels it, as in the command line, and the
# next line typed runs as a command instead of answering it.
QUESTION = ("th", r"surface")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?")


def cells(area):
    """The numbers a sheet shows: (row's top, column, value, text) in reading order."""
    found = []
    for y, text in (area or {"rows": []})["rows"]:
        for m in NUMBER.finditer(text):
            found.append((y, m.start(), float(m[0]), m[0]))
    return found


class Table:
    def __init__(self, desk):
        self.desk = desk
        self.rows = []  # (kind, state, key, what happened) for the report

    def sheet(self):
        return fs.parse_placement(self.desk.report("frames areas")[2])["areas"].get(3)

    def picture(self, slot):
        windows, _, _ = self.desk.report()
        return windows[slot]["drawing"] if slot in windows else None

    def click_picture(self, slot):
        x, y, w, h = self.picture(slot)
        # Left of the middle: a plot's own panels and the lens are drawn there.
        self.desk.click(x + w // 3, y + h // 2)

    def fault(self, kind, state, key, text):
        self.desk.shot(re.sub(r"\W+", "-", f"{kind}-{state}-{key or 'typed'}")[:60])
        self.desk.problems.append(f"{kind}, {state}, {key or 'typing'} after a click into the picture: {text}")

    def record(self, kind, state, key, outcome):
        self.rows.append(f"{kind} | {state} | {key or 'typed'} | {outcome}")

    def expect_run(self, kind, state, key, pattern, failed, ran):
        """The row's line or menu item ran when the log shows pattern: a row either way, and
        a fault with what the log shows instead when it did not."""
        text = self.desk.log.wait(pattern)
        done = re.search(pattern, text, re.M)
        if not done:
            self.fault(kind, state, key, f"{failed}: " + " | ".join(l for l in text.splitlines() if l.strip())[:300])
        self.record(kind, state, key, ran if done else "NOT RUN")

    # The states.
    def open_state(self, state):
        desk = self.desk
        if state in SHEETS:
            desk.run(SHEETS[state][0])
            return desk.until(self.sheet) is not None
        if state == "text window 1 clicked last":
            x, y, w, h = desk.report()[0][1]["rect"]
            desk.click(x + w // 2, y + h // 2)
        return True

    def question_rows(self, kind, slot, state):
        desk = self.desk
        line, prompt = QUESTION
        self.click_picture(slot)
        desk.log.new_text()
        desk.xdo("type", "--delay", "30", line)
        desk.key("Return")
        asked = re.search(prompt, desk.log.wait(prompt))
        if not asked:
            self.fault(kind, state, "", f"'{line}' typed asked no question")
            return
        self.click_picture(slot)
        desk.key("Escape")
        number = 700 + len(self.rows)
        desk.xdo("type", "--delay", "30", f"prt {number}")
        desk.key("Return")
        text = desk.log.wait(rf"^\s*{number}\s*$")
        ran = re.search(rf"^\s*{number}\s*$", text, re.M)
        if not ran:
            self.fault(kind, state, "Escape", f"the question '{line}' asked stays: 'prt {number}' typed next did not "
                       "run: " + " | ".join(l for l in text.splitlines() if l.strip())[:300])
            desk.report()  # its Esc ends the question
        self.record(kind, state, "Escape", f"cancels the question, prt {number} runs" if ran else "QUESTION STAYS")

    def start_cell(self, state):
        """The cell every row of a sheet starts on: its place among the sheet's numbers."""
        area = self.sheet()
        start = next((c for c in cells(area) if c[2] == float(SHEETS[state][1])), None)
        if start is None:
            self.desk.problems.append(f"{state} shows no cell {SHEETS[state][1]}: " +
                                      " / ".join(t.strip() for _, t in (area or {"rows": []})["rows"][:12]))
        return start

    def click_cell(self, cell):
        area = self.sheet()
        y, column, _, text = cell
        ax, ay, _, _ = area["rect"]
        cw, ch = area["cell"]
        x = ax + int(area["margin"]) + (column + len(text) - 1 - int(area["column"])) * cw + cw // 2
        self.desk.click(x, ay + y + ch // 2)

    def close_state(self, kind, slot, state):
        """A sheet closed from the picture as from the command line: Ctrl+Enter keeps the lens
        sheet's edits (the lens is opened again for the next kind), Shift+Esc asks before it
        drops the conditions' edits, and Yes drops them."""
        desk = self.desk
        if state not in SHEETS:
            return
        key = "ctrl+Return" if state == "the lens sheet" else "shift+Escape"
        self.click_picture(slot)
        before = set(fs.server_windows(desk.display))
        desk.key(key)
        # Edits left behind are dropped only when the user says so: the question's Yes.
        if key == "shift+Escape" and desk.until(lambda: desk.new_windows(before) or self.sheet() is None):
            if desk.new_windows(before):
                desk.shot(re.sub(r"\W+", "-", f"{kind}-{state}-discard")[:60])
                desk.key("alt+y")
        closed = desk.until(lambda: self.sheet() is None)
        if not closed:
            self.fault(kind, state, key, "the sheet stays open")
            desk.sheet_closed()
        self.record(kind, state, key, "closes the sheet" if closed else "SHEET STAYS")

    # The rows.
    def sheet_rows(self, kind, slot, state):
        desk = self.desk
        start = self.start_cell(state)
        if start is None:
            return
        offered = SHEETS[state][1]  # as the command line offers it
        for key, value, lands in SHEETS[state][2]:
            self.click_cell(start)
            self.click_picture(slot)
            if key:
                desk.key(key)
            before = {(c[0], c[1]): c[2] for c in cells(self.sheet())}
            desk.log.new_text()
            desk.xdo("type", "--delay", "30", "--", value)
            desk.key("Return")
            wanted = float(offered + value if lands == "end" else value)

            def landed():
                return [c for c in cells(self.sheet()) if c[2] == wanted and before.get((c[0], c[1])) != wanted]
            now = desk.until(landed)
            text = desk.log.new_text()
            errors = [line for line in text.splitlines() if re.search(r"Error|Unknown name|not a command", line)]
            if not now or errors:
                self.fault(kind, state, key, f"'{value}' typed with Enter shows in no cell as {wanted:g}"
                           + (f" ({' | '.join(errors)[:200]})" if errors else ""))
                self.record(kind, state, key, f"{value}: LOST")
                continue
            y, column, _, shown = now[0]
            at = (y, column) == start[:2]
            moved = {"same": at, "end": at, "below": y > start[0], "above": y < start[0],
                     "right": y == start[0] and column > start[1], "cell": True}[lands]
            if not moved:
                self.fault(kind, state, key, f"'{value}' went into the cell at row {y}, column {column} "
                           f"({shown}), not {lands} of the cell {start[3]} at row {start[0]}, column {start[1]}")
            self.record(kind, state, key, f"{value} -> {shown} {lands if moved else 'MISPLACED'}")
            # The start cell's value back, for the next row.
            if at:
                self.click_cell((y, column, wanted, shown))
                desk.xdo("type", "--delay", "30", "--", offered)
                desk.key("Return")
                desk.until(lambda: any(c[:2] == start[:2] and c[2] == start[2] for c in cells(self.sheet())))

    def line_rows(self, kind, slot, state):
        desk = self.desk
        number = None
        for key, what in LINE_ROWS:
            self.click_picture(slot)
            desk.log.new_text()
            if what == "runs":
                number = 700 + len(self.rows)
                desk.xdo("type", "--delay", "30", f"prt {number}")
            else:
                desk.key(key)
            desk.key("Return")
            self.expect_run(kind, state, key, rf"^\s*{number}\s*$",
                            f"'prt {number}' did not {'run' if what == 'runs' else 'run again'}", f"prt {number} {what}")

    def menu_rows(self, kind, slot, state):
        desk = self.desk
        for key, what in MENU_ROWS:
            self.click_picture(slot)
            desk.log.new_text()
            desk.key(key)
            self.expect_run(kind, state, key, r"^Reference ray", f"{what} did not run", f"{what} runs")
            # Nothing the keys opened stays: no menu left dropped down.
            if desk.popups():
                desk.key("Escape Escape")
                desk.until(lambda: not desk.popups())

    def kind_rows(self, kind, n, line):
        desk = self.desk
        desk.run(f"open lens private . {xsession.SAMPLE} no")
        desk.run(f"select_graphics_window {n} 0 0 0 0")
        desk.run(line)
        slot = n + 6
        if not desk.until(lambda: self.picture(slot)):
            desk.problems.append(f"{line}: graphics window {n} is not shown")
            return
        desk.picture(self.picture(slot), re.sub(r"\W+", "-", kind))
        for state in STATES:
            if not self.open_state(state):
                continue
            if state in SHEETS:
                self.sheet_rows(kind, slot, state)
            elif state == "a question waiting":
                self.question_rows(kind, slot, state)
                continue
            else:
                self.line_rows(kind, slot, state)
            self.menu_rows(kind, slot, state)
            if kind == KINDS[0][0] or state in SHEETS:
                desk.shot(re.sub(r"\W+", "-", f"{kind}-{state}")[:60])
            self.close_state(kind, slot, state)
        if n != 1:
            self.click_picture(slot)
            desk.key("ctrl+F4")
            if not desk.until(lambda: slot not in desk.report()[0]):
                desk.problems.append(f"graphics window {n} showing the {kind} does not close by Ctrl+F4")


def preview_keys(desk, rows):
    """The stock-lens preview window, which stands outside the frame, clicked and then its
    keys: Down and Up step its browse list (the picture shows another lens and back), and
    Shift+Esc leaves it."""
    desk.run("catalog_lens_search keru_stock")
    # The line asks in the preview window: the request comes back while it waits.
    desk.keru.exchange("EXECUTE", fs.run_request("stock_lens_at 2"))

    def shown():
        return [w for w in fs.server_windows(desk.display).values() if w["name"] == "Stock Lenses"]
    found = desk.until(shown)
    if not found:
        desk.problems.append("stock_lens_at 2 shows no window 'Stock Lenses'")
        return
    x, y, w, h = found[0]["rect"]
    picture = (x, y, w * 2 // 3, h // 2)
    desk.click(x + w // 3, y + h // 4)
    _, first = desk.picture(picture, "stock-lenses")
    for key, wanted in (("Down", "another lens"), ("Up", "the first lens again")):
        before = desk.grab(picture)
        desk.key(key)
        changed = desk.until(lambda: desk.grab(picture) != before)
        now = desk.grab(picture)
        ok = changed and ((now == first) == (key == "Up"))
        if not ok:
            desk.shot(f"stock-lenses-{key.lower()}")
            desk.problems.append(f"{key} pressed in the stock-lens preview window does not show {wanted}")
        rows.append(f"stock-lens preview | clicked | {key} | {'shows ' + wanted if ok else 'NOTHING MOVES'}")
    desk.key("shift+Escape")
    gone = desk.until(lambda: not shown())
    if not gone:
        desk.shot("stock-lenses-shift-escape")
        desk.problems.append("Shift+Esc pressed in the stock-lens preview window does not leave it")
        desk.report()  # its Esc ends the question
    rows.append(f"stock-lens preview | clicked | shift+Escape | {'leaves it' if gone else 'STAYS'}")


def buttons_of(desk, slot):
    """The `buttons` report of one window slot: (id, x, y, w, h) of each tool button and of
    OK, Cancel and Help, in the slot's strip."""
    with desk.keru.lock:
        start = len(desk.keru.output)
    desk.run(f"\x1bbuttons {slot}")
    desk.keru.mark()
    found = []

    def read():
        with desk.keru.lock:
            lines = desk.keru.output[start:]
        return lines if any(l.startswith(fs.END_MARK_LINE) for l in lines) else None
    for line in desk.until(read) or []:
        m = re.match(r"^\s+(\d+): (-?\d+),(-?\d+) (\d+)x(\d+) (.*)$", line)
        if m:
            found.append((int(m[1]), *(int(v) for v in m.group(2, 3, 4, 5)), m[6]))
    return found


def overlapping(a, b):
    """Two (id, x, y, w, h) rectangles share more than an edge: buttons in rows one below the
    other share their border's line."""
    return a[1] + 1 < b[1] + b[3] and b[1] + 1 < a[1] + a[3] and a[2] + 1 < b[2] + b[4] and b[2] + 1 < a[2] + a[4]


def white_run(pixels):
    """The longest run of white pixels in a row of RGB bytes: (first, end), None without one."""
    best, start = None, None
    for k in range(len(pixels) // 3 + 1):
        white = k < len(pixels) // 3 and pixels[3 * k:3 * k + 3] == b"\xff\xff\xff"
        if white and start is None:
            start = k
        elif not white and start is not None:
            if best is None or k - start > best[1] - best[0]:
                best = (start, k)
            start = None
    return best


def narrow_frame_with_tool_buttons(desk, rows):
    """The command window given button sets left and right of its command area, in a frame
    narrowed below its width: each tool button, the command line and OK, Cancel and Help
    stand apart, inside the window's client, and OK runs a typed line."""
    for name in ("a_list_strips.ccl", "strip_tools.ccl"):
        shutil.copy(os.path.join(SESSIONS, "menus", name), os.path.join(desk.root, "private", "ccl", name))
    desk.run('rebuild 1, 0, ""')
    desk.run("set_strip_sets 3, 9, -7")
    _, full, _ = desk.report()
    frames = fs.x_query(desk.display, "xdotool", "search", "--name", "^KERU - ").split()
    desk.click(full[0] + full[2] // 2, 8, double=True)
    desk.settled_report(lambda report: report[1][2] < full[2])
    for width in (900, 450):
        for frame in frames:
            desk.xdo("windowsize", frame, str(width), "600")
        windows, client, _ = desk.settled_report(lambda report: report[1][2] <= width + 10)
        path, _ = desk.shot(f"tool-buttons-frame-{width}-wide")
        rect = windows[3]["rect"]
        # The client of the command window, as the screen shows it: inside its border, and
        # cut where the frame's client ends.
        inner = (rect[0] + 4, rect[1] + 24)
        seen_width = min(rect[0] + rect[2], client[0] + client[2]) - inner[0]
        placed = buttons_of(desk, 3)
        problems = []
        for k, a in enumerate(placed):
            if a[1] < 0 or a[1] + a[3] > seen_width:
                problems.append(f"button {a[0]} ({a[5]}) at {a[1]},{a[2]} {a[3]}x{a[4]} lies beyond the "
                                f"{seen_width} pixels of the command window in view")
            for b in placed[k + 1:]:
                if overlapping(a, b):
                    problems.append(f"buttons {a[0]} and {b[0]} lie one over the other")
        # The command line's white field, on the screen, across the row through its middle.
        field = white_run(desk.crop(path, (inner[0], inner[1] + 12, seen_width, 1)))
        if field is None or field[1] - field[0] < 60:
            problems.append(f"the command line shows {field[1] - field[0] if field else 0} pixels wide")
        else:
            for a in placed:
                if a[2] <= 12 < a[2] + a[4] and a[1] < field[1] and field[0] < a[1] + a[3]:
                    problems.append(f"button {a[0]} ({a[5]}) lies over the command line at {field[0]}-{field[1]}")
        inks = desktop.button_inks(desk, path, (inner[0], inner[1], seen_width, rect[3] - 28))
        missing = [name for name, at in inks.items() if at is None]
        if missing:
            problems.append(f"shows no {', '.join(missing)} on the screen")
        else:
            desk.log.new_text()
            number = 600 + width
            desk.click(*inks["OK"])  # the command line takes the keys again
            desk.xdo("type", "--delay", "30", f"prt {number}")
            desk.click(*inks["OK"])
            if not re.search(rf"^\s*{number}\s*$", desk.log.wait(rf"^\s*{number}\s*$"), re.M):
                problems.append(f"'prt {number}' typed did not run by a click on OK")
        for p in problems:
            desk.problems.append(f"the command window with tool buttons in a frame {width} pixels wide: {p}")
        rows.append(f"frame {width} wide, command window {fs.rect_text(rect)}: {len(placed)} buttons, "
                    + ("apart and in view, OK runs" if not problems else "; ".join(problems)))
    desk.run("set_strip_sets 3, 0, 0")
    _, client, _ = desk.report()
    desk.click(client[0] + client[2] // 2, client[1] - 30, double=True)
    desk.settled_report(lambda report: report[1][2] >= full[2])


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    half = sys.argv[3] if len(sys.argv) > 3 else None
    kinds = {None: KINDS, "1": KINDS[:3], "2": KINDS[3:]}[half]
    with xsession.desktop(program, shots, "picture_keys") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes", "dialog_once = 3; draw"):
            desk.run(line)
        desk.start()
        table = Table(desk)
        for kind, n, line in kinds:
            table.kind_rows(kind, n, line)
        if half in (None, "1"):
            preview_keys(desk, table.rows)
        if half in (None, "2"):
            narrow_frame_with_tool_buttons(desk, table.rows)
        print("\n".join(table.rows))
        desk.run("quit")
    return fs.reported(desk.problems, "keys after a click into a picture", shots)


if __name__ == "__main__":
    sys.exit(main())
