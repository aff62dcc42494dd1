#!/usr/bin/env python3
"""The workbench on a desktop: a real X server with a window manager (openbox), used with
the keyboard and the mouse as a desktop user uses it.

Usage: desktop.py <kerugui> <folder for the screenshots>

A sample lens is opened and drawn, then:

- every top-level window's frame, the window manager's caption included, lies on the
  screen, and the frame starts maximized (a new user has no saved geometry);
- Alt with each menu's mnemonic, and F10, drop a menu of the menu bar down, and nothing of
  them reaches the command line (a line typed afterwards runs as typed);
- a lens opened by Ctrl+O from a short and from a long folder path: the message line shows
  the file's whole name (the folders give way) and text window 1 the latest output, on the
  screen at once;
- messages a character or a few shorter and longer than the message line, one far longer
  and one of two lines: each shows whole (no ink at the line's right end) or offers its
  scroll arrows, and the right arrow brings the message's end into view;
- each window a menu item opens (a dialog, a page) closes on one Esc, and the menu bar then
  takes the first click;
- every shortcut the frame's menus show (read from the program's `menus` report) does what
  its item does, with the keyboard in a graphics window, in text window 1, in the lens
  sheet, in the wavelengths sheet and, after those sheets came and went, in the command
  line; what it prints shows at the end of text window 1 on the screen at once;
- a second graphics window closes by its close button and by Ctrl+F4; text window 1, the
  command window and the last graphics window show no close button (their close item is
  off) and stay on Ctrl+F4 and on a click where the button would be;
- a graphics window dragged larger by its corner shows the picture that a window of that
  size draws, and maximized it shows its picture across the whole window and exports that
  picture at that size;
- a click on a lens-sheet cell and typing change that cell, and a command typed there runs
  as typed (its words said, the sheet showing its change); Page Up, Page Down, Home, End
  (also with Ctrl) and the arrows pressed there leave no line typed before in the command
  line, and a value typed after each goes into a cell; without a sheet Ctrl+Page Up brings
  back the last line;
- a line typed after a click into text window 1, a graphics window, a maximized graphics
  window and after `select_graphics_window` runs, and its output shows without another
  key or move of the mouse;
- ten graphics windows close with ten presses of Ctrl+F4;
- the editor has a frame and a menu bar of its own, Ctrl+S saves what was typed into it and
  its close button asks before typed text is dropped;
- closed by its close button or Alt+F4, the editor's question takes each answer: Cancel keeps
  it open with its text, Yes saves and closes, No closes and leaves the file as it was;
- File > Exit with unsaved text in the editor asks about it: Cancel keeps the program
  running and No ends it;
- the tip of the day opens centred over the frame's client, where it is first shown;
- with the lens sheet open and graphics window 1 clicked, Down moves the sheet's cursor
  and a value typed goes into the cell it reached, in place of the value it offers; text
  window 1 clicked keeps Page Up, which scrolls it;
- the command window dragged narrower, down to the narrowest it takes, keeps OK, Cancel
  and Help in view, and OK clicked there runs the line typed, and a message that fits the
  widest message line shows whole or offers its arrows at each width; a frame made narrower
  than the command window keeps OK, Cancel and Help too;
- Print from a graphics window's pop-up menu prints into a new PDF file of the user's print
  folder (there is no printer), passing over a link planted there, and says where at once.

The keys and clicks go to the X server (xdotool); the program's socket is used only to run
lines and to ask where its windows stand (its `placement` report). Exits 77 (skipped) when
no X server can be started here or a tool is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

MNEMONICS = "flagwh"
WINDOW_LINE = re.compile(r'^window (\d+) "(.*)" at (-?\d+),(-?\d+) (\d+)x(\d+)(.*)$')
DRAWING = re.compile(r"drawing at (-?\d+),(-?\d+) (\d+)x(\d+)")


class Desk:
    def __init__(self, keru, root, display, shots):
        self.keru, self.root, self.display, self.shots = keru, root, display, shots
        self.log = xsession.Log(root)
        self.problems = []
        self.shot_count = 0
        self.window_kinds = {}  # what xwininfo says of a window of the screen's own, by id
        self.shown = {}  # the windows of the last placement report, by slot

    # The X server's side.
    def xdo(self, *words):
        subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=self.display), check=True, timeout=30)

    def focused(self):
        """The window that has the keyboard, by id."""
        return int(subprocess.run(["xdotool", "getwindowfocus"], env=dict(os.environ, DISPLAY=self.display),
                                  stdout=subprocess.PIPE, text=True, timeout=30).stdout.strip() or 0)

    def key(self, name, wait=0.15):
        """A key (or keys, one after the other); what it does is waited for by the caller,
        the short pause only lets the program take it before the next."""
        self.xdo("key", "--clearmodifiers", *name.split())
        time.sleep(wait)

    def click(self, x, y, button=1, wait=0.3, double=False):
        # One call, the move before the click (the server takes them in order); a move
        # waited for with --sync waits seconds when the pointer is there already.
        self.xdo("mousemove", str(x), str(y), "click", *(["--repeat", "2"] if double else []), str(button))
        time.sleep(wait)

    def drag(self, start, end):
        self.xdo("mousemove", "--sync", str(start[0]), str(start[1]))
        self.xdo("mousedown", "1")
        for k in range(1, 6):
            x = start[0] + (end[0] - start[0]) * k // 5
            y = start[1] + (end[1] - start[1]) * k // 5
            self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("mouseup", "1")
        time.sleep(0.3)

    def popups(self):
        """The menus dropped down now: windows of the screen's own that the window manager
        does not frame (override-redirect) and that are shown, but the window manager's
        own (which the server counts as shown)."""
        return [k for k, (name, info) in xsession.shown_children(self.display, self.window_kinds).items()
                if "Override Redirect State: yes" in info and name != "Openbox"]

    def shot(self, name):
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True, timeout=30)
        return path, None

    until = staticmethod(fs.until)

    def new_windows(self, before):
        """The named windows shown now that were not in before (a set of ids)."""
        return [w for n, w in fs.server_windows(self.display).items() if n not in before and w["name"]]

    def crop(self, path, rect):
        """The pixels of a rectangle of a screenshot, as RGB bytes."""
        x, y, w, h = rect
        return subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                              check=True, stdout=subprocess.PIPE, timeout=30).stdout

    # The program's side.
    def run(self, line):
        self.keru.run(line)

    def report(self, words="frames"):
        """The placement report once the lines before it have run: its window lines by slot
        (title, rectangle on the screen, drawing rectangle or None, close item on) and its
        lines as they came."""
        with self.keru.lock:
            start = len(self.keru.output)
        # A question or a dialog left open holds the program up ("busy"): the key the test
        # pressed for it may not have reached it yet, and then Esc gives it up; the third Esc
        # needed is a fault.
        escapes = 0
        while True:
            answer = self.until(lambda: self.keru.exchange("EXECUTE", fs.run_request("\x1bplacement " + words)),
                                2 if escapes == 0 else 8, lambda answer: answer is None or answer.startswith("OK"))
            if answer is None:
                sys.exit("the program hung up")
            if answer.startswith("OK"):
                break
            if escapes == 2:
                self.shot("held-up")
                self.problems.append(f"something was left open and held the program up ({answer})")
            if escapes == 5:
                sys.exit("the program stays held up after Esc")
            self.key("Escape")
            escapes += 1
        lines = self.keru.report_lines(start, self.keru.mark())
        if lines is None:
            # What the test saw up to here tells where it lost the program.
            self.shot("no-report")
            with self.keru.lock:
                last = self.keru.output[-20:]
            sys.exit("\n".join(["no placement report; found before:"] + self.problems +
                               ["the program's last output:"] + last))
        windows = {}
        for line in lines:
            m = WINDOW_LINE.match(line)
            if m:
                d = DRAWING.search(m[7])
                windows[int(m[1])] = {"title": m[2], "rect": tuple(int(v) for v in m.group(3, 4, 5, 6)),
                                      "drawing": tuple(int(v) for v in d.groups()) if d else None,
                                      "close": "no close" not in m[7]}
        client = fs.numbers(lines[0][len("frame client at "):])
        self.shown = windows
        return windows, client, lines

    # The checks.
    def frames_on_screen(self, when):
        """Every window on the screen, once the window manager has put them in their places."""
        self.problems += fs.settled(lambda found: fs.check_placement(fs.server_windows(self.display), found, when))

    def start(self):
        """The frame as a new user first sees it: maximized, every frame on the screen."""
        windows, client, _ = self.report()
        screen = fs.numbers(_[0].split(", screen ")[1])
        self.shot("start")
        self.frames_on_screen("start")
        if client[2] < screen[2] - 16 or client[3] < screen[3] * 3 // 4:
            self.problems.append(f"start: the frame's client {fs.rect_text(client)} does not fill the screen "
                                 f"{fs.rect_text(screen)}: it did not start maximized")
        return windows

    def menu_keys(self):
        """Alt with each mnemonic of the menu bar, and F10, drop a menu down; Esc closes it
        and nothing reached the command line."""
        for letter in MNEMONICS:
            self.key(f"alt+{letter}")
            dropped = self.until(self.popups)
            if letter == MNEMONICS[0]:
                self.shot(f"alt-{letter}")
            if not dropped:
                self.problems.append(f"Alt+{letter.upper()}: no menu drops down")
            self.key("Escape Escape")
            self.until(lambda: not self.popups())
        self.key("F10")
        if not self.until(self.popups):
            self.problems.append("F10: no menu of the menu bar drops down")
        self.shot("f10")
        self.key("Escape Escape")
        self.until(lambda: not self.popups())
        # Whatever the keys left in the command line would run with this line.
        self.log.new_text()
        self.xdo("type", "--delay", "30", "prt 6*7")
        self.key("Return")
        text = self.log.wait(r"^\s*42(\.0*)?\s*$")
        if not re.search(r"^\s*42(\.0*)?\s*$", text, re.M):
            self.problems.append("the menu keys left text in the command line: 'prt 6*7' typed after them did not "
                                 "print 42: " + " | ".join(l for l in text.splitlines() if l.strip())[:400])

    def shortcuts(self, where, focus):
        """Each shortcut the frame's menus show, with the keyboard where focus put it: the
        item's action is seen (a window opens, the saved file changes, the log shows it)
        and what it prints is in text window 1 on the screen at once."""
        lens = os.path.join(self.root, "private", xsession.SAMPLE)
        for item, shown in menu_shortcuts():
            key, check = shortcut_key(shown), ACTIONS.get(item)
            if check is None:
                self.problems.append(f"{shown} ({item}): the test does not know what the item does")
                continue
            focus()
            before = set(fs.server_windows(self.display))
            saved = os.stat(lens).st_mtime_ns
            self.log.new_text()
            self.key(key)
            if check == "window":
                opened = self.until(lambda: self.new_windows(before), 8)
                if not opened:
                    # Right after a question the item can still be greyed: it is pressed
                    # once more, and the test says so.
                    print(f"{key} ({item}) in {where}: pressed a second time")
                    self.key(key)
                    opened = self.until(lambda: self.new_windows(before))
                if where == "the command line":
                    self.shot(f"{item}")
                if not opened:
                    self.problems.append(f"{key} ({item}) with the keyboard in {where}: no window opens")
                for _ in range(2):
                    if self.new_windows(before):
                        self.key("Escape")
                        self.until(lambda: not self.new_windows(before))
            elif check == "saved":
                if not self.until(lambda: os.stat(lens).st_mtime_ns != saved):
                    self.problems.append(f"{key} ({item}) with the keyboard in {where}: the lens file is not saved")
            else:
                # The action's output comes by itself: no other key, click or request wakes it.
                text = self.log.wait(check)
                if not re.search(check, text, re.M):
                    self.problems.append(f"{key} ({item}) with the keyboard in {where}: the log does not show it: "
                                         + " | ".join(l for l in text.splitlines() if l.strip())[:300])
                elif item in PRINTS:
                    latest_output_shown(self, PRINTS[item], f"{key} ({item}) with the keyboard in {where}")
                self.key("Escape")
            self.report()  # the program is idle again

    def sheet_closed(self):
        """The sheet, when one is open, closed by Ctrl+Enter: the keyboard is back in the
        command line."""
        if 3 in fs.parse_placement(self.report("frames areas")[2])["areas"]:
            self.key("ctrl+Return")
            self.until(lambda: 3 not in fs.parse_placement(self.report("frames areas")[2])["areas"])

    def sheet_focus(self, keys, title, value):
        """What puts the keyboard into a sheet: the sheet opened by its menu's keys (its
        window titled title) when it is not the one open, and a click on its cell showing
        value (the part of it in parentheses, when it has them)."""
        def sheet():
            windows, _, lines = self.report("frames areas")
            shown = windows.get(3, {}).get("title") == title
            return fs.parse_placement(lines)["areas"].get(3) if shown else None

        def focus():
            area = sheet()
            if area is None:
                self.sheet_closed()
                self.key(keys)
                area = self.until(sheet)
            row = next(((y, t) for y, t in (area or {"rows": []})["rows"] if re.search(value, t)), None)
            if row is None:
                self.problems.append(f"{keys} shows no sheet '{title}' with a cell {value}")
                return
            y, text = row
            found = re.search(value, text)
            column = found.start(found.lastindex or 0) - int(area["column"])
            ax, ay, _, _ = area["rect"]
            cw, ch = area["cell"]
            self.click(ax + int(area["margin"]) + column * cw + cw // 2, ay + y + ch // 2)
        return focus

    def close_button(self, rect):
        """Where a document window's close button is: the right end of its caption."""
        x, y, w, h = rect
        return x + w - 12, y + 11

    def graphics_window(self, n):
        """Graphics window n opened (or made current) and the lens drawn in it: its slot."""
        self.run(f"select_graphics_window {n} 0 0 0 0")
        self.run("dialog_once = 3; draw")
        return n + 6

    def closing(self):
        """A second graphics window closes by its button and by Ctrl+F4; the windows that
        must stay show no close button and stay."""
        for how in ("its close button", "Ctrl+F4"):
            slot = self.graphics_window(2)
            windows, _, _ = self.report()
            if slot not in windows:
                self.problems.append(f"graphics window 2 is not shown after select_graphics_window 2")
                return
            if not windows[slot]["close"]:
                self.problems.append("graphics window 2 beside window 1 has no close button")
            if how == "Ctrl+F4":
                x, y, w, h = windows[slot]["drawing"]
                self.click(x + w // 2, y + h // 2)
                self.key("ctrl+F4")
            else:
                self.shot("two-graphics-windows")
                self.click(*self.close_button(windows[slot]["rect"]))
            if not self.until(lambda: slot not in self.report()[0]):
                self.problems.append(f"graphics window 2 does not close by {how}")
        windows, _, _ = self.report()
        self.shot("windows-that-stay")
        for slot, name in ((1, "text window 1"), (3, "the command window"), (7, "graphics window 1, the last")):
            if slot not in windows:
                self.problems.append(f"{name} is not shown")
                continue
            if windows[slot]["close"]:
                self.problems.append(f"{name} shows a close button that can be used")
            if slot != 3:
                x, y, w, h = windows[slot]["rect"]
                self.click(x + w // 2, y + 5)
                self.key("ctrl+F4", 0.5)
                self.click(*self.close_button(windows[slot]["rect"]), wait=0.5)
                after, _, _ = self.report()
                if slot not in after:
                    self.problems.append(f"{name} closes by Ctrl+F4 or a click on its caption's right end")

    def grab(self, rect):
        """The pixels of a rectangle of the screen as they are now, as RGB bytes."""
        x, y, w, h = rect
        return subprocess.run(["import", "-display", self.display, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE, timeout=60).stdout

    def picture(self, rect, name, least=0.0):
        """The pixels of rect once they stay as they are (and the least time has passed), and
        a screenshot (its path) taken then: a loaded machine draws a picture late."""
        pixels = self.grab(rect)
        started = time.monotonic()
        while time.monotonic() < started + fs.PATIENCE:
            time.sleep(0.2)
            now = self.grab(rect)
            if now == pixels and time.monotonic() >= started + least:
                break
            pixels = now
        path, _ = self.shot(name)
        return path, pixels

    def settled_report(self, changed):
        """The placement report once what a drag or a click on a window's frame did has
        ended: changed (of the report) true and the same in two reports running."""
        last = None
        deadline = time.monotonic() + fs.PATIENCE
        while True:
            report = self.report()
            if (changed(report) and last is not None and report[0] == last[0]) or time.monotonic() > deadline:
                return report
            last = report
            time.sleep(0.3)

    def resizing(self):
        """Graphics window 1 dragged larger by its corner shows what a window of that size
        draws (graphics window 3, opened at that size)."""
        windows, _, _ = self.report()
        x, y, w, h = windows[7]["rect"]
        self.drag((x + w - 2, y + h - 2), (x + w + 148, y + h + 98))
        windows, _, _ = self.settled_report(lambda report: report[0][7]["rect"][2] != w)
        grown = windows[7]["drawing"]
        if grown[2] <= 400 or grown[3] <= 250:
            self.shot("window-1-dragged-larger")
            self.problems.append(f"graphics window 1 did not grow when its corner was dragged: {grown}")
            return
        _, dragged = self.picture(grown, "window-1-dragged-larger")
        slot = self.graphics_window(3)
        self.run(f"select_graphics_window 3 {grown[2]} {grown[3]} 0 0")
        self.run("dialog_once = 3; draw")
        windows, _, _ = self.report()
        drawn = windows[slot]["drawing"]
        if drawn[2:] != grown[2:]:
            self.shot("window-3-drawn-at-that-size")
            self.problems.append(f"graphics window 3 is {drawn[2:]} where {grown[2:]} was asked")
        else:
            compare(self.problems, "graphics window 1 dragged larger", dragged,
                    "graphics window 3 drawn at that size", self.picture(drawn, "window-3-drawn-at-that-size")[1])
        x, y, w, h = drawn
        self.click(x + w // 2, y + h // 2)
        self.key("ctrl+F4")
        if not self.until(lambda: slot not in self.report()[0]):
            self.problems.append("graphics window 3 does not close by Ctrl+F4")
        self.run("select_graphics_window 1 0 0 0 0")

    def maximizing(self):
        """Graphics window 1, maximized by a double click on its caption, shows its picture
        at the window's new size."""
        windows, _, _ = self.report()
        x, y, w, h = windows[7]["rect"]
        self.click(x + w // 3, y + 8, double=True)
        windows, client, _ = self.settled_report(lambda report: report[0][7]["drawing"][2] >= report[1][2] * 9 // 10)
        whole = windows[7]["drawing"]
        if whole[2] < client[2] * 9 // 10:
            self.shot("window-1-maximized")
            self.problems.append(f"graphics window 1 did not maximize on a double click on its caption: {whole}")
            return
        # The picture fills the window: its page border runs along the window's edges.
        path, pixels = self.picture(whole, "window-1-maximized")
        background = pixels[0:3] if pixels[0:3] != b"\0\0\0" else pixels[3 * (whole[2] // 2):3 * (whole[2] // 2) + 3]
        columns = [k % whole[2] for k in range(0, len(pixels) // 3) if pixels[3 * k:3 * k + 3] != background]
        if not columns or max(columns) - min(columns) < whole[2] * 9 // 10:
            extent = (min(columns), max(columns)) if columns else None
            self.problems.append(f"graphics window 1 maximized to {whole[2:]} shows its picture across only {extent}")
        else:
            print(f"graphics window 1 maximized: the picture spans columns {min(columns)}-{max(columns)} of {whole[2]}")
        # Exported, the picture is the one the window shows, at the window's new size.
        exported = os.path.join(self.root, "maximized.png")
        self.run(f'print_graphics_window 1 0 "{exported}"')
        self.report()
        if not os.path.exists(exported):
            self.problems.append("graphics window 1 maximized: the export wrote no picture")
            return
        size = subprocess.run(["identify", "-format", "%wx%h", exported], stdout=subprocess.PIPE, text=True,
                              timeout=30).stdout
        saved = subprocess.run(["convert", exported, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE,
                               timeout=30).stdout
        print(f"graphics window 1 maximized to {whole[2]}x{whole[3]}: exported at {size}")
        # The command window stays in front of the maximized window: what it covers is not
        # compared.
        if 3 in windows:
            pixels = uncovered(pixels, saved, whole, windows[3]["rect"])
        compare(self.problems, "graphics window 1 maximized, exported", saved, "the picture it shows", pixels)

    def sheet_cell(self):
        """Lens > Lens spreadsheet from the keyboard; a click on surface 1's radius and
        typing a new one into it change the lens."""
        self.key("alt+l l")
        area = self.until(lambda: fs.parse_placement(self.report("frames areas")[2])["areas"].get(3))
        if area is None:
            self.problems.append("Alt+L, L: no lens sheet shown")
            return
        row = next(((y, text) for y, text in area["rows"] if re.search(r"(^|\s)21\.48", text)), None)
        if row is None:
            self.problems.append("the lens sheet shows no row with surface 1's radius 21.48")
            return
        y, text = row
        column = re.search(r"(^|\s)21\.48", text).end() - 2 - int(area["column"])
        ax, ay, _, _ = area["rect"]
        cw, ch = area["cell"]
        self.click(ax + int(area["margin"]) + column * cw + cw // 2, ay + y + ch // 2)
        self.shot("sheet-cell-clicked")
        self.xdo("type", "--delay", "40", "25.5")
        self.key("Return")

        def typed():
            area = fs.parse_placement(self.report("frames areas")[2])["areas"].get(3)
            return area if area and any(re.search(r"(^|\s)25\.5", t) for _, t in area["rows"]) else None
        area = self.until(typed) or fs.parse_placement(self.report("frames areas")[2])["areas"].get(3)
        self.shot("sheet-cell-typed")
        if area is None or not any(re.search(r"(^|\s)25\.5", t) for _, t in area["rows"]):
            self.problems.append("a click on the lens sheet's radius 21.48 and typing 25.5 with Enter did not change "
                                 "it: " + " / ".join(t.strip() for _, t in (area or {"rows": []})["rows"][:12]))
        self.sheet_cell_command()
        self.key("ctrl+Return")

    def sheet_cell_command(self):
        """A command typed with the radius cell selected runs as typed: the scaling's words
        reach the output (the log), and the sheet shows the surface scaled (the radius 51), the
        cell still selected, no value the command never gave it. Scaled back, the lens is as
        the next steps want it."""
        for line, radius in (("scl srf 1 1 2", r"51\.0"), ("scl srf 1 1 0.5", r"25\.5")):
            self.log.new_text()
            self.xdo("type", "--delay", "40", line)
            self.key("Return")
            said = self.log.wait(r"SCALE SRF 1 TO 1 BY")

            def scaled():
                area = fs.parse_placement(self.report("frames areas")[2])["areas"].get(3)
                return area if area and any(re.search(rf"(^|\s){radius}", t) for _, t in area["rows"]) else None
            area = self.until(scaled) or fs.parse_placement(self.report("frames areas")[2])["areas"].get(3)
            rows = [t for _, t in (area or {"rows": []})["rows"]]
            if line.endswith(" 2"):
                self.shot("sheet-cell-command")
            if "SCALE SRF 1 TO 1 BY" not in said:
                self.problems.append(f"{line} typed with the lens sheet's radius cell selected said nothing")
            if not any(re.search(rf"(^|\s){radius}", t) for t in rows) or any(re.search(r"e\+0[5-9]|\d{9}", t)
                                                                               for t in rows):
                self.problems.append(f"{line} typed with the lens sheet's radius cell selected: the sheet does not "
                                     "show surface 1 scaled: " + " / ".join(t.strip() for t in rows[:12]))

    def printing(self):
        """Print from graphics window 1's pop-up menu prints into a new PDF file of the print
        folder (there is no printer), passing over a link planted where the first print
        would go, and the message names the file at once."""
        folder = os.path.join(self.root, "Documents", "keru-prints")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        victim = os.path.join(self.root, "victim.txt")
        with open(victim, "w") as f:
            f.write("not a print")
        os.symlink(victim, os.path.join(folder, "print-1.pdf"))
        pdf = os.path.join(folder, "print-2.pdf")
        windows, _, _ = self.report()
        x, y, w, h = windows[7]["drawing"]
        self.log.new_text()
        self.click(x + w // 2, y + h // 2, button=3)
        self.until(self.popups)
        self.shot("graphics-pop-up-menu")
        if not self.popups():
            self.problems.append("a right click in graphics window 1 shows no pop-up menu")
            return
        # Print, below Update, Zoom in and Zoom at point (the greyed items are passed over).
        self.key("Down Down Down Down Return")
        # A question about the black background, when there is one, is answered with Enter.
        deadline = time.monotonic() + 2 * fs.PATIENCE
        while not os.path.exists(pdf) and time.monotonic() < deadline:
            if any(w["name"] for n, w in fs.server_windows(self.display).items() if n not in self.baseline):
                self.key("Return", 0.5)
            time.sleep(0.1)
        text = self.log.wait(re.escape(pdf))
        self.shot("printed")
        with open(victim) as f:
            if f.read() != "not a print":
                self.problems.append("Print wrote through the link planted in the print folder")
        if not os.path.exists(pdf):
            self.problems.append("Print from the graphics window's pop-up menu printed nothing into " + pdf + ": " +
                                 " | ".join(l for l in text.splitlines() if l.strip())[:300])
            return
        with open(pdf, "rb") as f:
            if not f.read(5) == b"%PDF-":
                self.problems.append("the printed file is not a PDF")
        if pdf not in text:
            self.problems.append("Print: the message naming " + pdf + " does not show at once: " +
                                 " | ".join(l for l in text.splitlines() if l.strip())[:300])

def menu_shortcuts():
    """The shortcuts the frame's menus show, from the menu definitions the program is built
    from: (item, shortcut text)."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "public", "ccl",
                          "a_menu_program.ccl")
    shown = []
    menu = None
    with open(source, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^menu \d+ (\w+)", line)
            if m:
                menu = m[1]
            m = re.match(r'^item "(?:-?.,)?([^"\[]*)\[([^\]]+)\]"', line)
            if m and menu and not menu.startswith("editor"):
                shown.append((m[1], m[2]))
    return shown


def shortcut_key(text):
    """xdotool's name of a shortcut the menus show: "^N" -> "ctrl+n", "F2" -> "F2"."""
    if text.startswith("^"):
        return "ctrl+" + text[1:].lower()
    return text


# What each item's action shows: a window that opens, the saved lens file, or a pattern
# of the output log.
ACTIONS = {
    "New lens": r"new_lens 2, 1",
    "Open lens...": "window",
    "Save lens": r"Lens saved as .*cooke_triplet\.len",
    "Reference ray": r"^Reference ray",
    "Help topics": "window",
}
# What the items that print show as the last of it in text window 1.
PRINTS = {"Reference ray": r"\S"}


def latest_output_shown(desk, pattern, what):
    """Text window 1 shows on the screen, without another key or move of the mouse, the
    end of what was printed last: its rows run to the last line printed (which pattern
    finds), and ink stands on the screen exactly in the rows that hold text. A loaded
    machine paints late: the window is photographed until it stays as it is, and only then
    is the program asked what it holds (a request would wake it)."""
    time.sleep(0.3)  # what the program paints, it paints now, on a quiet machine
    rect = desk.shown[1]["rect"] if 1 in desk.shown else (0, 0) + fs.SCREEN
    path, _ = desk.picture(rect, "latest-output", least=1.0)
    fault = output_fault(desk, path, pattern)
    if fault:
        desk.problems.append(f"{what}: {fault}")


def output_fault(desk, path, pattern):
    """What text window 1 in the screenshot at path does not show of the output's end,
    None when it shows it."""
    _, _, lines = desk.report("frames areas")
    area = fs.parse_placement(lines)["areas"].get(1)
    if area is None:
        return "text window 1 is not shown"
    rows = area["rows"]
    last = next((t for _, t in reversed(rows) if t.strip()), "")
    if not rows or not re.search(pattern, last):
        return "text window 1 does not show the latest output at its end: " + " | ".join(t.strip() for _, t in rows[-4:])
    x, y, w, h = area["rect"]
    cw, ch = area["cell"]
    margin = int(area["margin"])
    ink = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray",
                          "-threshold", "50%", "-depth", "8", "gray:-"], check=True, stdout=subprocess.PIPE,
                         timeout=30).stdout
    for top, text in rows:
        inked = any(0 in ink[(top + r) * w + margin:(top + r) * w + w - 20] for r in range(ch) if top + r < h)
        if inked != bool(text.strip()):
            return (f"text window 1 on the screen is not what it holds: the row {text.strip()!r} at {top} "
                    f"{'shows no ink' if text.strip() else 'has ink'} (screenshot {os.path.basename(path)})")
    return None


def uncovered(pixels, other, rect, cover):
    """The pixels of rect, with those that cover (a window in front) hides taken from other."""
    x, y, w, h = rect
    cx, cy, cw, ch = cover
    left, right = max(cx, x) - x, min(cx + cw, x + w) - x
    top, bottom = max(cy, y) - y, min(cy + ch, y + h) - y
    if len(pixels) != len(other) or left >= right or top >= bottom:
        return pixels
    mixed = bytearray(pixels)
    for row in range(top, bottom):
        start, end = 3 * (row * w + left), 3 * (row * w + right)
        mixed[start:end] = other[start:end]
    return bytes(mixed)


def compare(problems, name, pixels, other_name, other):
    """Two pictures of the same size alike but for a few pixels (antialiased edges)."""
    if len(pixels) != len(other):
        problems.append(f"{name} and {other_name} differ in size ({len(pixels)} and {len(other)} bytes)")
        return
    differing = sum(1 for k in range(0, len(pixels), 3) if pixels[k:k + 3] != other[k:k + 3])
    ink = sum(1 for k in range(0, len(pixels), 3) if pixels[k:k + 3] != pixels[0:3])
    print(f"{name}: {differing} of {len(pixels) // 3} pixels differ from {other_name}; {ink} drawn")
    if ink < 200:
        problems.append(f"{name} shows almost nothing ({ink} pixels drawn)")
    if differing > len(pixels) // 3 // 200:
        problems.append(f"{name} differs from {other_name} in {differing} of {len(pixels) // 3} pixels")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.desktop(program, shots, "desktop") as (display, root, keru):
        desk = Desk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes", "dialog_once = 3; draw"):
            desk.run(line)
        windows = desk.start()
        desk.baseline = set(fs.server_windows(display))
        desk.menu_keys()
        opened_from_folders(desk)
        message_line_overflow(desk)
        windows, _, _ = desk.report()
        places = []
        if 7 in windows:
            x, y, w, h = windows[7]["drawing"]
            places.append(("graphics window 1", lambda: desk.click(x + w // 2, y + h // 2)))
        if 1 in windows:
            x1, y1, w1, h1 = windows[1]["rect"]
            places.append(("text window 1", lambda: desk.click(x1 + w1 // 2, y1 + h1 // 2)))
        # The command line last, after the sheets came and went.
        places += [("the lens sheet", desk.sheet_focus("alt+l l", "Lens", r"21\.48")),
                   ("the wavelengths sheet", desk.sheet_focus("alt+l w", "Wavelengths", r"0\.5875")),
                   ("the command line", lambda: desk.sheet_closed())]
        escape_closes(desk)
        for where, focus in places:
            desk.shortcuts(where, focus)
        typing_anywhere(desk)
        desk.closing()
        closing_in_turn(desk)
        desk.resizing()
        desk.sheet_cell()
        sheet_page_keys(desk)
        sheet_message_cleared(desk)
        draw_sheet_keys(desk)
        desk.printing()
        icon_in_front(desk)
        editor(desk)
        tip_window(desk)
        narrow_command_window(desk)
        sheet_keys_after_picture_click(desk)
        desk.maximizing()
        maximized_typing(desk)
        desk.frames_on_screen("the end")
        # Saved, the lens asks nothing at the end: the settings are written as File > Exit,
        # answered, ends the program.
        desk.run("file_save")
        exit_with_editor_text(desk)
        problems += desk.problems
        places_kept(program, desk, problems)
    return fs.reported(problems, "the workbench on a desktop", shots)


# Checks of single items, each on the desk as the run above left it.

# Menu items that open a window of their own (a dialog, a page), by their menu's and their
# own mnemonic, and the window's title.
DIALOGS = [
    ("Lens > Sag and normal...", "alt+l g", "Sag and normal"),
    ("File > Open lens...", "alt+f o", "Open Lens"),
    ("File > Save lens as...", "alt+f a", "Save Lens As"),
    ("File > Edit text file...", "alt+f e", "Open"),
    ("Window > Tip of the day", "alt+w t", "Tip of the Day"),
    ("Help > Help topics", "alt+h h", ""),
    ("Help > About", "alt+h a", "About"),
]


def closed_by_escape(desk, shown, problem):
    """One Esc closes the windows that shown() lists; else the problem is noted and Alt+F4
    closes them, so that the test goes on."""
    desk.key("Escape")
    if desk.until(lambda: not shown()):
        return
    desk.shot("not-closed-by-escape")
    desk.problems.append(problem)
    for _ in range(3):
        if shown():
            desk.key("alt+F4", 0.5)


def opened_from_folders(desk):
    """A lens opened by Ctrl+O from a folder with a long path and from one with a short
    path (the sample's, which the rest of the test goes on with): the message line shows
    the file's whole name (the folders give way, never the name) and text window 1 shows
    the latest output on the screen at once."""
    deep = os.path.join(desk.root, "optical-designs", "customer-projects-of-the-year-2026", "camera-lenses",
                        "triplets-kept")
    os.makedirs(deep)
    shutil.copy(os.path.join(desk.root, "private", xsession.SAMPLE), deep)
    for name, folder in (("a long folder path", deep), ("a short folder path", os.path.join(desk.root, "private"))):
        path = os.path.join(folder, xsession.SAMPLE)
        before = set(fs.server_windows(desk.display))
        desk.log.new_text()
        desk.key("ctrl+o")
        # A loaded machine under the sanitizers may take a while to show a run's first file
        # dialog.
        if not desk.until(lambda: desk.new_windows(before), 3 * fs.PATIENCE):
            desk.shot("ctrl-o-" + name.replace(" ", "-"))
            desk.problems.append(f"Ctrl+O for {name}: no window opens; the windows shown: " +
                                 ", ".join(sorted({w["name"] for w in fs.server_windows(desk.display).values()})))
            continue
        # The name is typed once the dialog has the keyboard, as a user who sees it does; on a
        # loaded machine the window manager may hand it over some time after the window shows.
        opened = {n for n in fs.server_windows(desk.display) if n not in before}
        desk.until(lambda: desk.focused() in opened)
        for attempt in range(2):
            # The name field offers the lens's own name: it is selected whole and typed over.
            desk.key("ctrl+a")
            desk.xdo("type", "--delay", "5", path)
            desk.key("Return")
            text = desk.log.wait(r"Lens opened from")
            if "Lens opened from" in text or attempt:
                break
            # The dialog reads its folder after it shows, and then selects the offered name's
            # stem; keys typed meanwhile on a loaded machine are mixed with it, and a box says
            # that the mixed name is not found. A user closes the box and types the name again.
            desk.shot("ctrl-o-typed-again")
            print(f"Ctrl+O for {name}: the name typed a second time")
            shown = len(desk.new_windows(before))
            desk.key("Escape")
            desk.until(lambda: len(desk.new_windows(before)) < shown, 10)
        if "Lens opened from" not in text:
            desk.shot("ctrl-o-not-opened")
            desk.problems.append(f"Ctrl+O and {path}: the lens is not opened: " + text[-300:])
            # A dialog left open would hold up every later line.
            closed_by_escape(desk, lambda: desk.new_windows(before), "the open dialog does not close on Esc")
            continue
        latest_output_shown(desk, r"\.len\.\s*$", f"the lens opened from {name}")
        lines = desk.report()[2]
        held, shown = message_line(lines), message_line(lines, shown=True)
        if not held or not shown:
            desk.problems.append(f"the lens opened from {name}: the message line shows nothing")
        elif not shown.endswith("/" + xsession.SAMPLE + ".") or (shown != held and "..." not in shown):
            desk.shot("message-line-" + name.replace(" ", "-"))
            desk.problems.append(f'the lens opened from {name}: the message line shows "{shown}" of "{held}"')
        elif folder == deep:
            print(f'opened from {name}: the message line shows "{shown}"')


def escape_closes(desk):
    """Each window a menu item opens closes on one Esc, and then the menu bar takes the
    first click: File drops down."""
    bar = desk.report()[1]
    for item, keys, title in DIALOGS:
        before = set(fs.server_windows(desk.display))
        desk.key(keys)
        opened = desk.until(lambda: desk.new_windows(before))
        if not opened:
            desk.problems.append(f"{item}: no window opens")
            continue
        if not opened[0]["name"].startswith(title):
            desk.problems.append(f"{item} opens '{opened[0]['name']}', not '{title}'")
        closed_by_escape(desk, lambda: desk.new_windows(before), f"{item}: one Esc does not close "
                                                                   f"'{opened[0]['name']}'")
        # File on the menu bar, at its left end.
        desk.click(bar[0] + 18, bar[1] - 10)
        if not desk.until(desk.popups):
            desk.shot("menu-bar-after-" + re.sub(r"\W+", "-", item))
            desk.problems.append(f"{item} closed by Esc: the first click on File drops no menu down")
        desk.key("Escape Escape")
        desk.until(lambda: not desk.popups())
        desk.report()

MESSAGE_LINE = re.compile(r'^message line "(.*)", shown "(.*)", line at (\S+ \S+)(?:, arrows at (\S+ \S+))?$')


def message_line(lines, shown=False):
    """The message line's text in a placement report (or what of it shows, cut to its
    room), or None while it shows none."""
    found = next((MESSAGE_LINE.match(l) for l in lines if MESSAGE_LINE.match(l)), None)
    return found and found[2 if shown else 1]


def ink_at_right_end(desk, path, rect):
    """Whether a text's ink shows in the last pixels of a line of text on a screenshot: a
    text that fits ends before them. The shades of the window's face are no ink."""
    x, y, w, h = rect
    pixels = desk.crop(path, (x + w - 3, y, 3, h))
    return any(abs(pixels[k] - pixels[k % 3]) > 40 for k in range(len(pixels)))


def parse_rect(text):
    """x, y, width, height of a rectangle as a placement report writes it ("x,y WxH")."""
    return tuple(int(v) for v in re.match(r"(-?\d+),(-?\d+) (\d+)x(\d+)$", text).groups())


def message_line_place(lines):
    """Where the message line stands on the screen and where its scroll arrows do (None
    while they are hidden), from a placement report."""
    found = next((MESSAGE_LINE.match(l) for l in lines if MESSAGE_LINE.match(l)), None)
    return (parse_rect(found[3]), found[4] and parse_rect(found[4])) if found else (None, None)


# A refusal the sheets give, and the words that make it longer or shorter than it is, so that
# some of the lines shown fit the message line and some overflow it by a character or a few.
REFUSAL = "First surface must be from 0 to the image surface 7; 99 is refused."
SHORT_REFUSAL = "First surface must be from 0 to 7."
LONGER = " Type a number from 0 to 7 and press Enter, or press Esc to keep the value shown."


def show_message(desk, text):
    """A message (its lines parted by a typed \\n) put on the message line: the placement
    report's lines once they hold it, None if it does not come."""
    desk.run(f'message_line "{text}"')
    held = text.replace("\\n", " ")
    return desk.until(lambda: (lambda lines: message_line(lines) == held and lines)(desk.report()[2]))


def message_not_cut(desk, path, lines, where):
    """Whether the message line of a placement report shows its text whole on the
    screenshot, or offers its scroll arrows; a problem when it is cut without them."""
    line, bar = message_line_place(lines)
    if not bar and ink_at_right_end(desk, path, line):
        desk.problems.append(f"message line, {where}: the text is cut at the line's right end "
                             f"({fs.rect_text(line)}) and no scroll arrows are offered")
        return False
    return True


def message_line_overflow(desk):
    """Messages a character or a few longer than the message line, one far longer and one of
    two lines: each either shows whole, its ink ending before the line's right end, or
    offers its scroll arrows, and the right arrow clicked brings its end into view."""
    text = REFUSAL + LONGER
    # The first length that overflows, as the program offers its arrows; the rows round it
    # are then read from the screen.
    low, high = 1, len(text)
    while low < high:
        middle = (low + high) // 2
        lines = show_message(desk, text[:middle])
        if lines and message_line_place(lines)[1]:
            high = middle
        else:
            low = middle + 1
    rows = [(f"{k:+d} characters", text[:low + k]) for k in (-3, -2, -1, 0, 1, 2, 4)]
    rows += [("the refusal", REFUSAL), ("far longer", text),
             ("two lines, the first a little longer", text[:low + 2] + "\\nand a second line")]
    for name, shown_text in rows:
        first = shown_text.split("\\n")[0]
        lines = show_message(desk, shown_text)
        if not lines:
            desk.problems.append(f"message line, {name}: the message does not show")
            continue
        line, bar = message_line_place(lines)
        path, _ = desk.shot("message-line-" + re.sub(r"\W+", "-", name.replace("+", "plus ")))
        if not bar:
            if message_not_cut(desk, path, lines, name):
                print(f"message line, {name}: shows whole")
            continue
        # The right arrow, clicked until the text moves no more, brings the message's end in.
        # The click reaches the program through the X server and the report through its
        # socket, so a loaded machine may answer before the click is taken: the text has
        # moved no more only when it stays so for a while.
        x, y, w, h = bar
        shown, clicks = message_line(lines, shown=True), 0
        while clicks < 150:
            desk.click(x + w - h // 2, y + h // 2, wait=0)
            clicks += 1
            now = desk.until(lambda: message_line(desk.report()[2], shown=True), 3, lambda now: now != shown)
            if now == shown:
                break
            shown = now
        line = message_line_place(desk.report()[2])[0]
        path, _ = desk.shot("message-line-end-" + re.sub(r"\W+", "-", name.replace("+", "plus ")))
        if first[-8:] not in shown or ink_at_right_end(desk, path, line):
            desk.problems.append(f'message line, {name}: scrolled to its end it shows "{shown}"'
                                 + (", cut at the line's right end" if first[-8:] in shown else ""))
        print(f"message line, {name}: arrows, {clicks} clicks to its end")


# Keys pressed with the keyboard in the command line and the lens sheet open, each followed
# by typed text and Enter, and what the current cell then holds (v its value before): the
# page keys and the arrows leave the typed value alone, Home and End take the cell's value
# into the command line with the caret at its start or end.
SHEET_PAGE_KEYS = [("Prior", "31.25", lambda v: "31.25"), ("Next", "32.25", lambda v: "32.25"),
                   ("Prior", "33.25", lambda v: "33.25"), ("Home", "1", lambda v: "1" + v),
                   ("End", "5", lambda v: v + "5"), ("ctrl+Home", "34.25", lambda v: "34.25"),
                   ("ctrl+End", "35.25", lambda v: "35.25"), ("Down", "36.25", lambda v: "36.25"),
                   ("Up", "37.25", lambda v: "37.25")]


def sheet_page_keys(desk):
    """Page Up and Page Down with the lens sheet open move the sheet and never bring the
    lines typed before into the command line: a value typed after them goes into a cell, as
    after the arrows; Home and End let the cell's value be edited. Without a sheet Ctrl+Page
    Up brings back the last line. The operands sheet takes what is typed after them too."""
    desk.xdo("type", "--delay", "30", "prt 7*11")
    desk.key("Return")
    desk.log.wait(r"^\s*77\s*$")
    desk.sheet_focus("alt+l l", "Lens", r"25\.5")()
    desk.shot("page-keys-sheet")

    def rows():
        area = fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3)
        return [t for _, t in (area or {"rows": []})["rows"]]
    value = "25.5"
    for key, typed, result in SHEET_PAGE_KEYS:
        expected = result(value)
        desk.log.new_text()
        desk.key(key)
        if key in ("Prior", "Next", "Home"):
            desk.shot(f"page-keys-{key.lower()}")
        desk.xdo("type", "--delay", "40", typed)
        desk.key("Return")
        shown = desk.until(lambda: any(re.search(rf"(^|\s){re.escape(expected)}(0*\s|$)", t) for t in rows()))
        text = desk.log.new_text()
        if not shown or re.search(r"^\s*77\s*$|Unknown name|Error", text, re.M):
            desk.shot(f"page-keys-{key.lower()}-typed")
            desk.problems.append(f"{key} in the lens sheet, then {typed} typed with Enter: no cell holds {expected}"
                                 f" ({' | '.join(l for l in text.splitlines() if l.strip())[:200]})")
        value = expected
    desk.shot("page-keys-typed")
    desk.key("ctrl+Return")
    desk.until(lambda: 3 not in fs.parse_placement(desk.report("frames areas")[2])["areas"])
    # The operands sheet, shown whole: after each page key the typed text goes into the
    # cell the cursor is on (the definition, the name, the weight).
    for line in ["operands_sheet", "EFL", "Prior", "Left", "focal", "Next", "Left", "2", "ctrl+Return", "ope 3"]:
        if line in ("Prior", "Next", "Left", "ctrl+Return"):
            desk.key(line)
            continue
        desk.xdo("type", "--delay", "40", line)
        desk.key("Return")
        desk.report()
    text = desk.log.wait(r"focal.*EFL")
    if not re.search(r"^O 1\s+M\s+2\.0+\s+focal\s.*EFL", text, re.M):
        desk.shot("page-keys-operands")
        desk.problems.append("in the operands sheet, EFL, focal and 2 typed after Page Up and Page Down do not make "
                             "operand 1: " + " | ".join(l for l in text.splitlines() if l.strip())[:300])
    desk.xdo("type", "--delay", "30", "prt 6*11")
    desk.key("Return")
    desk.log.wait(r"^\s*66\s*$")
    desk.key("ctrl+Prior")
    desk.key("Return")
    if not re.search(r"^\s*66\s*$", desk.log.wait(r"^\s*66\s*$"), re.M):
        desk.problems.append("with no sheet open, Ctrl+Page Up and Enter do not run the last line again (prt 6*11)")

def sheet_message_cleared(desk):
    """The lens sheet closed says so on the message line; opened again, it does not go on
    saying so."""
    _, _, lines = desk.report()
    closed = message_line(lines)
    desk.key("alt+l l")
    desk.until(lambda: 3 in fs.parse_placement(desk.report("frames areas")[2])["areas"])
    _, _, lines = desk.report()
    if message_line(lines) and message_line(lines) == closed:
        desk.shot("sheet-open-again")
        desk.problems.append(f'the lens sheet opened again still shows "{closed}" on the message line')
    desk.key("ctrl+Return")


def draw_sheet_keys(desk):
    """Graphics > Draw lens: F1 and the command area's "?" open the command's help page
    beside the sheet, Esc closes it; a value typed with Enter goes into the current cell and
    Ctrl+Enter draws."""
    desk.key("alt+g d")
    desk.until(lambda: desk.report()[0].get(3, {}).get("title") == "Draw the lens")
    windows, _, _ = desk.report()
    sheet = windows.get(3)
    if not sheet or sheet["title"] != "Draw the lens":
        desk.problems.append("Graphics > Draw lens shows no sheet titled 'Draw the lens'")
        return
    x, y, w, h = sheet["rect"]

    def help_pages():
        return [v for v in fs.server_windows(desk.display).values() if v["name"] == "draw"]

    def beside(pages):
        px, py, pw, ph = pages[0]["rect"]
        return not (px < x + w and px + pw > x and py < y + h and py + ph > y)
    # The "?" button: the command area's Help, at 638-657, 38-54 of the window's client,
    # which begins below the caption, inside the border.
    for how, press in (("F1", lambda: desk.key("F1")),
                       ('its "?" button', lambda: desk.click(x + 4 + 647, y + 24 + 46))):
        press()
        # The window manager may show the page before the program has moved it to its place.
        pages = desk.until(help_pages, done=lambda pages: bool(pages) and beside(pages))
        if how == "F1":
            desk.shot("draw-sheet-help")
        if not pages:
            desk.problems.append(f"{how} on the Draw lens sheet opens no help page titled 'draw'")
            continue
        if not beside(pages):
            desk.problems.append(f"the help page from the Draw lens sheet {fs.rect_text(pages[0]['rect'])} lies over "
                                 f"the sheet {fs.rect_text(sheet['rect'])}")
        closed_by_escape(desk, help_pages, "Esc does not close the Draw lens help page")
    desk.xdo("type", "--delay", "40", "2")
    desk.key("Return")

    def kind():
        area = fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3)
        return next((t for _, t in (area or {"rows": []})["rows"] if t.startswith("Kind")), "")
    desk.until(lambda: re.match(r"Kind\s+2\s", kind()))
    kind = kind()
    if not re.match(r"Kind\s+2\s", kind):
        desk.problems.append(f"2 typed with Enter on the Draw lens sheet's Kind does not make it 2: '{kind}'")
    desk.key("ctrl+Return")
    desk.until(lambda: desk.report()[0].get(3, {}).get("title") != "Draw the lens")
    windows, _, _ = desk.report()
    if 3 in windows and windows[3]["title"] == "Draw the lens":
        desk.problems.append("Ctrl+Enter does not close the Draw lens sheet")
        desk.key("shift+Escape", 1.0)
    desk.run("dialog_once = 3; draw")


def icon_in_front(desk):
    """Graphics window 1 minimized by its caption's button leaves an icon at the bottom of
    the frame, where text window 1 reaches: with text window 1 brought to the front, the
    icon is still there to double-click, and that restores the window."""
    windows, _, _ = desk.report()
    if 7 not in windows or 1 not in windows:
        desk.problems.append("icons: graphics window 1 or text window 1 is not shown")
        return
    x, y, w, h = windows[7]["rect"]
    desk.click(x + w - 30, y + 11)
    desk.until(lambda: desk.report()[0][7]["rect"][2] < w)
    windows, _, _ = desk.report()
    icon = windows[7]["rect"]
    if icon[2] >= w:
        desk.problems.append(f"graphics window 1's minimize button did not minimize it: {fs.rect_text(icon)}")
        return
    x1, y1, w1, h1 = windows[1]["rect"]
    desk.click(x1 + w1 // 2, y1 + h1 // 2)
    desk.shot("icon-and-text-window-1")
    desk.click(icon[0] + icon[2] // 3, icon[1] + icon[3] // 2, double=True)
    desk.until(lambda: desk.report()[0][7]["rect"][2] >= w)
    windows, _, _ = desk.report()
    if windows[7]["rect"][2] < w:
        desk.problems.append(f"graphics window 1's icon {fs.rect_text(icon)} does not show in front of text window 1 "
                             f"{fs.rect_text(windows[1]['rect'])}: a double click on it did not restore the window")
        desk.run("select_graphics_window 1 0 0 0 0")


def typed_line(desk, where, before=lambda: None, in_view=True):
    """A line typed with the keyboard wherever the last click left it runs, and its output
    shows without another key or move of the mouse (looked at on the screen while text
    window 1 is in view)."""
    before()
    desk.log.new_text()
    number = 800 + len(desk.problems) + desk.shot_count
    desk.xdo("type", "--delay", "30", f"prt {number}")
    desk.key("Return", 0.3)
    text = desk.log.wait(rf"^\s*{number}\s*$")
    if not re.search(rf"^\s*{number}\s*$", text, re.M):
        desk.shot("typed-" + re.sub(r"\W+", "-", where))
        desk.problems.append(f"'prt {number}' typed after {where} did not run: " +
                             " | ".join(l for l in text.splitlines() if l.strip())[:300])
    elif in_view:
        latest_output_shown(desk, rf"^\s*{number}\s*$", f"'prt {number}' typed after {where}")


def typing_anywhere(desk):
    """Typed lines reach the command line after a click into text window 1, into graphics
    window 1 and after a graphics window came up by a command. (Typed after a click on a
    sheet's cell, a line is that cell's new value: sheet_cell.)"""
    windows, _, _ = desk.report()
    x, y, w, h = windows[1]["rect"]
    typed_line(desk, "a click into text window 1", lambda: desk.click(x + w // 2, y + h // 2))
    x, y, w, h = windows[7]["drawing"]
    typed_line(desk, "a click into graphics window 1", lambda: desk.click(x + w // 2, y + h // 2))
    desk.run("select_graphics_window 3 0 0 0 0")
    desk.run("dialog_once = 3; draw")
    desk.report()
    typed_line(desk, "select_graphics_window 3 and a drawing in it")
    windows, _, _ = desk.report()
    if 9 in windows:
        x, y, w, h = windows[9]["drawing"]
        desk.click(x + w // 2, y + h // 2)
        desk.key("ctrl+F4")
        desk.until(lambda: 9 not in desk.report()[0])


def closing_in_turn(desk):
    """Ten graphics windows close with ten presses of Ctrl+F4 after a click into the one in
    front: each press closes the window that came to the front after the last."""
    for n in range(2, 12):
        desk.run(f"select_graphics_window {n} 0 0 0 0")
    windows, _, _ = desk.report()
    opened = [n + 6 for n in range(2, 12) if n + 6 in windows]
    if len(opened) != 10:
        desk.problems.append(f"select_graphics_window 2 to 11 showed only slots {opened}")
        return
    x, y, w, h = windows[17]["drawing"]
    desk.click(x + w // 2, y + h // 2)
    for _ in range(10):
        desk.key("ctrl+F4")
    desk.until(lambda: not any(slot in desk.report()[0] for slot in opened))
    windows, _, _ = desk.report()
    left = [slot - 6 for slot in opened if slot in windows]
    if left:
        desk.shot("ctrl-f4-ten-times")
        desk.problems.append(f"ten presses of Ctrl+F4 left graphics windows {left} open")
    if 7 not in windows:
        desk.problems.append("Ctrl+F4 pressed ten times closed graphics window 1, which stays")


def editor(desk):
    """The editor has a frame with a caption and a close button and its own menu bar; what
    is typed into it is saved by Ctrl+S; typed on, closing it asks (editor_closing)."""
    saved = os.path.join(desk.root, "typed.txt")
    desk.run("editor")
    if not desk.until(editor_has_keyboard(desk)):
        desk.problems.append("the editor command shows no window with a caption 'Editor' that has the keyboard")
        return
    desk.xdo("type", "--delay", "30", "prt 1234")
    desk.key("Return")
    before = set(fs.server_windows(desk.display))
    desk.key("ctrl+s")
    # Unnamed, the text is saved under the name asked for.
    desk.until(lambda: desk.new_windows(before))
    desk.xdo("type", "--delay", "10", saved)
    desk.key("Return")
    desk.until(lambda: os.path.exists(saved) and not desk.new_windows(before))
    desk.report()
    desk.xdo("type", "--delay", "30", "more")
    path, _ = desk.shot("editor")
    if not os.path.exists(saved) or open(saved).read().strip() != "prt 1234":
        desk.problems.append("Ctrl+S in the editor did not save its typed text into " + saved)
    frames = [w for w in fs.server_windows(desk.display).values() if w["name"].startswith("Editor")]
    if not frames:
        desk.problems.append("the editor closed while saving")
        return
    x, y, w, h = frames[0]["rect"]
    # The menu bar under the caption: File and Edit, dark text on the bar's light face.
    bar = desk.crop(path, (x + 4, y + 26, 80, 18))
    if sum(1 for k in range(0, len(bar), 3) if bar[k] < 100) < 20:
        desk.problems.append("the editor shows no menu bar below its caption")
    editor_closing(desk, saved)


def editor_has_keyboard(desk):
    """Whether the window the window manager made active (which has the keyboard) is the
    editor's: keys typed before it is would go elsewhere."""
    def active():
        found = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=dict(os.environ, DISPLAY=desk.display),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60).stdout
        return found.startswith("Editor")
    return active


def editor_closing(desk, saved):
    """Typed on, the editor closed as a user closes it asks before the text is dropped, and
    each answer does what it says, seen in the file on disk and in the editor: Cancel keeps
    the editor with its text (a later Yes saves that text), Yes saves and closes, No closes
    and leaves the file as it was. Closed by the window manager's close button and by
    Alt+F4, the editor opened anew on its file (editor_reload) for each row after it closed."""
    def editors():
        return [w for w in fs.server_windows(desk.display).values() if w["name"].startswith("Editor")]

    def on_disk():
        return open(saved).read().replace("\r", "").rstrip("\n") if os.path.exists(saved) else None

    def close(how):
        if how == "Alt+F4":
            desk.key("alt+F4", 0)
        else:
            # The window manager's close button, at the right end of its caption.
            x, y, w, _ = editors()[0]["rect"]
            desk.click(x + w - 10, y - 11, wait=0)

    # (how it is closed, the line typed first (on a line of its own), the answer's key, the
    # file after, closed)
    rows = [
        ("its close button", "", "Escape", "prt 1234", False),
        ("Alt+F4", "", "alt+y", "prt 1234\nmore", True),
        ("Alt+F4", "prt 5", "alt+n", "prt 1234\nmore", True),
        ("its close button", "prt 6", "alt+y", "prt 1234\nmore\nprt 6", True),
    ]
    for how, typed, answer, expected, closes in rows:
        what = f"the editor closed by {how} and answered {answer}"
        if not editors():
            desk.run("editor")
            desk.run("editor_reload")
            if not desk.until(editors):
                desk.problems.append(f"the editor does not open again on {saved} before {what}")
                return
            x, y, w, h = editors()[0]["rect"]
            desk.click(x + w // 2, y + h // 2, wait=0)
            desk.xdo("key", "--clearmodifiers", "ctrl+End")
        if typed:
            desk.xdo("key", "--clearmodifiers", "Return", "type", "--delay", "20", typed)
        before = set(fs.server_windows(desk.display))
        close(how)
        if not desk.until(lambda: desk.new_windows(before)):
            desk.problems.append(f"{what}: no question before typed text is dropped")
            continue
        desk.shot("editor-close-question")
        desk.key(answer, 0)
        desk.until(lambda: not desk.new_windows(before) and bool(editors()) != closes
                   and (not closes or on_disk() == expected))
        if bool(editors()) == closes:
            desk.problems.append(f"{what}: the editor {'stays' if editors() else 'closed'}")
        if on_disk() != expected:
            desk.problems.append(f"{what}: the file holds {on_disk()!r}, not {expected!r}")
    if editors():
        desk.key("alt+F4 alt+n", 1.0)


FRAME_EVENT = re.compile(r"^(ConfigureNotify|MapNotify) event.*\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+)"
                         r"(?:, \((-?\d+),(-?\d+)\), width (\d+), height (\d+))?", re.M)


def frame_places(events, frame):
    """Where the window manager's frame (an X id) stood from the moment it was first shown
    on, as the root window's events (xev) tell: a rectangle per move."""
    places, at, mapped = [], None, False
    for m in FRAME_EVENT.finditer(events):
        if int(m[2], 16) != frame:
            continue
        if m[1] == "MapNotify":
            mapped = True
            places.append(at)
        else:
            at = tuple(int(v) for v in m.group(3, 4, 5, 6))
            if mapped and at != places[-1]:
                places.append(at)
    return places


def tip_window(desk):
    """The tip of the day opens centred over the frame's client, not over its menu bar, and
    is first shown there: it does not show elsewhere and jump."""
    _, client, _ = desk.report()
    wanted = (client[0] + client[2] // 2, client[1] + client[3] // 2)

    def tips():
        # Only a tip the window manager has framed: the window list read while it takes the
        # tip over can show the tip still on the root window, already centred, and with no
        # frame whose places the watch could report.
        return [w for w in fs.server_windows(desk.display).values()
                if w["name"] == "Tip of the Day" and w["parent"] is not None]

    def centred(rect):
        x, y, w, h = rect
        return y >= client[1] and abs(x + w // 2 - wanted[0]) <= 30 and abs(y + h // 2 - wanted[1]) <= 30
    # Every move of the screen's own windows, from before the window exists: the watch is
    # asked for the tip once it has seen a mark set on the root window after it started.
    environment = dict(os.environ, DISPLAY=desk.display)
    watch = subprocess.Popen(["xev", "-root", "-event", "substructure", "-event", "property"], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(watch.stdout), daemon=True)
    reader.start()
    try:
        def watching():
            subprocess.run(["xprop", "-root", "-f", "_KERU_WATCH", "8s", "-set", "_KERU_WATCH", "on"], env=environment,
                           check=True, timeout=30)
            return any("_KERU_WATCH" in line for line in list(lines))
        if not desk.until(watching):
            desk.problems.append("xev does not report the root window's events: the tip window's first place is "
                                 "not checked")
        desk.run("tip")
        # A window moved after it shows gets there in the end: wait as long as that takes.
        shown = desk.until(tips, done=lambda found: bool(found) and centred(found[0]["rect"]))
        desk.shot("tip-of-the-day")
    finally:
        watch.terminate()
        watch.wait()
        reader.join(timeout=30)
    events = "".join(lines)
    if not shown:
        desk.problems.append("the tip command shows no window titled 'Tip of the Day'")
        return
    if not centred(shown[0]["rect"]):
        desk.problems.append(f"the tip window {fs.rect_text(shown[0]['rect'])} is not centred over the frame's "
                             f"client {fs.rect_text(client)}")
    places = frame_places(events, shown[0]["parent"])
    if not places or not all(place and centred(place) for place in places):
        desk.problems.append("the tip window's frame was shown " + ", then ".join(
            fs.rect_text(place) if place else "somewhere xev did not say" for place in places) +
            f", not only centred over the frame's client {fs.rect_text(client)}")
    closed_by_escape(desk, tips, "Esc does not close the tip window")


# The colours of the pictures of OK (a green tick), Cancel (a red cross) and Help (a blue
# question mark) on the command window's face.
BUTTON_INKS = {"OK": (0, 128, 0), "Cancel": (192, 0, 0), "Help": (0, 0, 192)}


def button_inks(desk, path, rect):
    """Where each of OK, Cancel and Help shows in a rectangle of a screenshot: the middle of
    its picture's ink on the screen, None for a button not in view."""
    x, y, w, h = rect
    pixels = desk.crop(path, rect)
    found = {}
    for name, ink in BUTTON_INKS.items():
        points = [(k // 3 % w, k // 3 // w) for k in range(0, len(pixels), 3) if tuple(pixels[k:k + 3]) == ink]
        found[name] = (x + sum(p[0] for p in points) // len(points), y + sum(p[1] for p in points) // len(points)) \
            if points else None
    return found


def narrow_command_window(desk):
    """The command window dragged narrower, down to the narrowest it takes, keeps OK, Cancel
    and Help in view at its right edge: a line typed into the command line runs by a click
    on OK. Dragged back, they stand where they stood."""
    windows, _, _ = desk.report()
    x, y, full, h = windows[3]["rect"]
    before = None
    # The last width is narrower than the window takes: it stops at its narrowest.
    for width in (full, full * 3 // 4, full // 2, full // 4, 40, full):
        windows, _, _ = desk.report()
        _, _, w, _ = windows[3]["rect"]
        if width != w:
            desk.drag((x + w - 2, y + h // 2), (x + width, y + h // 2))
            windows, _, _ = desk.settled_report(lambda report: report[0][3]["rect"][2] != w)
        rect = windows[3]["rect"]
        # A message that fits the widest line: narrower, it is offered its arrows.
        lines = show_message(desk, SHORT_REFUSAL)
        path, _ = desk.shot(f"command-window-{rect[2]}-wide")
        if not lines:
            desk.problems.append(f"the command window {rect[2]} pixels wide shows no message")
        elif message_not_cut(desk, path, lines, f"the command window {rect[2]} pixels wide"):
            print(f"the command window {rect[2]} pixels wide: the message line shows "
                  + ("its arrows" if message_line_place(lines)[1] else "the message whole"))
        inks = button_inks(desk, path, rect)
        if before is None:
            before = inks
        missing = [name for name, at in inks.items() if at is None]
        if missing:
            desk.problems.append(f"the command window {rect[2]} pixels wide shows no {', '.join(missing)}")
            continue
        desk.log.new_text()
        number = 900 + rect[2]
        desk.xdo("type", "--delay", "30", f"prt {number}")
        desk.click(*inks["OK"])
        if not re.search(rf"^\s*{number}\s*$", desk.log.wait(rf"^\s*{number}\s*$"), re.M):
            desk.problems.append(f"'prt {number}' typed into the command window {rect[2]} pixels wide did not run "
                                 "by a click on OK")
    if inks != before:
        desk.problems.append(f"dragged back to {full} pixels, the command window's buttons stand at {inks}, "
                             f"not at {before}")
    narrow_frame(desk)


def narrow_frame(desk):
    """The frame restored from maximized and made narrower than the command window keeps the
    command window inside its client, OK, Cancel and Help in view; maximized again after."""
    _, full, _ = desk.report()
    frames = fs.x_query(desk.display, "xdotool", "search", "--name", "^KERU - ").split()
    # A double click on the frame's caption restores it, as the window manager has it.
    desk.click(full[0] + full[2] // 2, 8, double=True)
    _, client, _ = desk.settled_report(lambda report: report[1][2] < full[2])
    for frame in frames:
        desk.xdo("windowsize", frame, "450", "600")
    windows, client, _ = desk.settled_report(lambda report: report[1][2] <= 460)
    path, _ = desk.shot("frame-450-wide")
    rect = windows[3]["rect"]
    shown = (rect[0], rect[1], min(rect[2], client[0] + client[2] - rect[0]), rect[3])
    missing = [name for name, at in button_inks(desk, path, shown).items() if at is None]
    if missing:
        desk.problems.append(f"in a frame whose client is {fs.rect_text(client)}, the command window "
                             f"{fs.rect_text(rect)} shows no {', '.join(missing)}")
    desk.click(client[0] + client[2] // 2, client[1] - 30, double=True)
    desk.settled_report(lambda report: report[1][2] >= full[2])


def sheet_keys_after_picture_click(desk):
    """With the lens sheet open, a click into graphics window 1 leaves the sheet's keys to
    the sheet: Down moves the cell cursor from surface 1's radius to surface 2's, and a value
    typed there replaces the value the cell offers, not appended to it."""
    desk.run("new_lens 0")

    def radius(area, surface):
        row = next((text for _, text in (area or {"rows": []})["rows"] if re.match(rf"\s*{surface} \|", text)), "")
        found = re.match(rf"\s*{surface} \|\s*(-?[\d.]+)", row)
        return found[1] if found else None

    def sheet():
        return fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3)
    area = desk.until(lambda: radius(sheet(), 2) and sheet())
    if not area:
        desk.problems.append("new_lens 0 shows no lens sheet with surface 2's radius")
        return
    first, second = radius(area, 1), radius(area, 2)
    y, text = next((y, t) for y, t in area["rows"] if re.match(r"\s*1 \|", t))
    column = text.index(first) + len(first) - 1 - int(area["column"])
    ax, ay, _, _ = area["rect"]
    cw, ch = area["cell"]
    desk.click(ax + int(area["margin"]) + column * cw + cw // 2, ay + y + ch // 2)
    windows, _, _ = desk.report()
    x, y, w, h = windows[7]["drawing"]
    desk.click(x + w // 2, y + h // 2)
    desk.key("Down")
    desk.xdo("type", "--delay", "40", "77.5")
    desk.key("Return")
    area = desk.until(lambda: radius(sheet(), 2) == "77.500000" and sheet()) or sheet()
    desk.shot("sheet-keys-after-picture-click")
    if (radius(area, 1), radius(area, 2)) != (first, "77.500000"):
        desk.problems.append("Down and 77.5 typed after a click into graphics window 1, the lens sheet's cursor on "
                             f"surface 1's radius {first}: the radii of surfaces 1 and 2 are {radius(area, 1)} and "
                             f"{radius(area, 2)}, not {first} and 77.500000")
    # The lens as it was for what follows: surface 2's radius typed back.
    desk.xdo("type", "--delay", "40", "--", second)
    desk.key("Return")
    desk.until(lambda: radius(sheet(), 2) == second)
    # Text window 1 clicked keeps the page keys: they scroll its listing, the sheet stays.
    for _ in range(6):
        desk.run("list_surfaces_radius")

    def listing_top():
        area = fs.parse_placement(desk.report("frames areas")[2])["areas"].get(1)
        return area["rows"][0] if area and area["rows"] else None
    top = listing_top()
    tx, ty, tw, th = windows[1]["rect"]
    desk.click(tx + tw // 2, ty + th // 2)
    desk.key("Prior")
    if not desk.until(lambda: listing_top() != top):
        desk.shot("text-window-page-up")
        desk.problems.append("Page Up after a click into text window 1, the lens sheet open, does not scroll the "
                             "text window")
    desk.sheet_closed()


def maximized_typing(desk):
    """With graphics window 1 maximized, the command line is still in view and a line typed
    after a click into the picture runs."""
    windows, _, _ = desk.report()
    x, y, w, h = windows[7]["drawing"]
    typed_line(desk, "a click into maximized graphics window 1", lambda: desk.click(x + w // 2, y + h // 2),
               in_view=False)
    path, _ = desk.shot("maximized-command-line")
    cx, cy, cw, ch = windows[3]["rect"]
    # The command window's face (light grey) and not the picture (white) where it stands.
    face = desk.crop(path, (cx + cw // 2, cy + ch - 12, 40, 6))
    if all(face[k] == 255 for k in range(0, len(face))):
        desk.problems.append("a maximized graphics window hides the command window")


def places_kept(program, first, problems):
    """Started again in the folder and with the settings the first run (ended) left: text
    window 2, which nobody opened, shows nowhere; text window 1 kept low in the frame comes
    back where it was."""
    ini = os.path.join(first.root, "config", run_session.MAKER_FOLDER, run_session.INI_NAME)
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    low = (300, 480, 664, 340)
    text = re.sub(r"^Window_geometry_1=-?\d+ -?\d+ \d+ \d+", "Window_geometry_1=%d %d %d %d" % low, text, flags=re.M)
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)
    desk = Desk.__new__(Desk)
    desk.__dict__.update(first.__dict__)
    desk.problems = problems
    desk.keru = fs.Program([program, "-S", "dde_server On"], first.root, first.keru.environment)
    with fs.ended(desk.keru):
        windows, client, _ = desk.report()
        path, _ = desk.shot("started-again")
        if 1 not in windows:
            problems.append("started again: text window 1 is not shown")
            return
        x, y = windows[1]["rect"][:2]
        # The report gives the window on the screen; the settings keep it in the client.
        if (x - client[0], y - client[1]) != low[:2]:
            problems.append(f"started again: text window 1 kept at {low[0]},{low[1]} in the frame's client comes back "
                            f"at {x - client[0]},{y - client[1]}")
        # Text window 2 lies at the left edge, 480 down the client, when shown (its place
        # in the settings): the frame's background shows there, left of text window 1.
        cx, cy = client[0], client[1] + 520
        pixels = desk.crop(path, (cx + 4, cy, 280, 150))
        if len(set(pixels[k:k + 3] for k in range(0, len(pixels), 3))) > 1:
            problems.append("started again: something shows at the left of the frame's client, below the command "
                            "window, where only the background should (text window 2, never opened?)")
        desk.run("quit")
        desk.keru.process.wait(timeout=60)


def exit_with_editor_text(desk):
    """File > Exit with unsaved text in the editor asks about it as the editor's close button
    does: Cancel (Esc) keeps the program running, No ends it."""
    desk.run("editor_new")
    if not desk.until(editor_has_keyboard(desk)):
        desk.problems.append("editor_new shows no editor that has the keyboard")
    desk.xdo("type", "--delay", "30", "unsaved words")
    windows, _, _ = desk.report()
    x, y, w, h = windows[1]["rect"]
    for answer in ("Escape", "alt+n"):
        # The frame's menu, from text window 1: the editor's own File menu has no Exit.
        desk.click(x + w // 2, y + h // 2)
        before = set(fs.server_windows(desk.display))
        desk.key("alt+f x")
        asked = desk.until(lambda: desk.new_windows(before))
        desk.shot("exit-question")
        if not asked:
            desk.problems.append("File > Exit with unsaved editor text asked nothing")
        desk.key(answer)
        if answer == "Escape" and desk.until(lambda: desk.keru.process.poll() is not None, 2):
            desk.problems.append("File > Exit ended the program although its question was cancelled")
            return
    try:
        desk.keru.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        desk.problems.append("File > Exit answered No left the program running")
        desk.run("quit")
        desk.keru.process.wait(timeout=60)


if __name__ == "__main__":
    sys.exit(main())
