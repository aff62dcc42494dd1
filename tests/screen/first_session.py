#!/usr/bin/env python3
"""The workbench on a real X server, as a new user first meets it.

Usage: first_session.py <kerugui> <folder for the screenshots>

Starts Xvfb on a free display with a window manager (openbox), runs the real program on Qt's xcb platform with a private
folder of its own (no fonts file, as every new user has), and drives it through its local
socket: a Cooke triplet is entered and listed, then drawn, its ray fans, spot diagram and
transfer function plotted and the lens sheet opened, and the screen is photographed.
The checks look at what the X server and the pixels show, not at what the program says
of itself:

- every window the program opens lies wholly inside the window it opens in (the frame's
  client area for the frame's windows) and the frame and dialogs lie on the screen, as
  the X server places them (each of Qt's widgets made a window of the server's own);
- the text font is fixed-pitch: a character at a column looks the same, to the pixel,
  in every row of the surface listing that has it there, and no ink falls where a row has
  no text; the listing's text is what the same lines print headless;
- no listed line is cut at the text window's right edge;
- the lens sheet's texts stay inside their cells: no ink where a sheet row has a blank.
  Where the sheet's rows and cells stand only the program's `placement` report tells.

Exits 77 (skipped) when no X server can be started here.
"""
import contextlib
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sessions"))
import run_session  # noqa: E402

SKIP = 77
SCREEN = (1400, 1000)
# Where a text window's characters stand without a fonts file: cells of 8 x 16 pixels, rows
# 17 pixels apart, the first 2 pixels in from the left and top of the window's client.
TEXT_CELL = (8, 16)
TEXT_ROW = 17
TEXT_MARGIN = 2

TRIPLET = [
    'LEN NEW "triplet"', "WV 0.4861 0.5876 0.6563", "EBR 5", "ANG 10",
    "NXT", "RD 21.48", "TH 2", "GLA SK60 1.627602 1.6204 1.617313",
    "NXT", "RD -124.1", "TH 5.26",
    "NXT", "RD -19.1", "TH 1.25", "GLA F36 1.631923 1.62 1.61489", "AST",
    "NXT", "RD 22", "TH 4.69",
    "NXT", "RD 328.9", "TH 2.25", "GLA SK60 1.627602 1.6204 1.617313",
    "NXT", "RD -16.7", "TH 43", "PY 0", "END 7",
]
LISTING = ["clear_text_window", "list_surfaces_radius"]
# The longest a slow machine, loaded by other work, is given for what comes at once on a
# quiet one: a window that opens, a report, a line of the log. Waits end as soon as what
# they wait for is there.
PATIENCE = 30
# A request whose answer line the program prints after all that the lines before it printed.
END_MARK = "\x1bstatus"
END_MARK_LINE = "status:"
PLOTS = ["draw", "plr", "pls", "plm tfr mon 2 0.0 0 0 21 No", 'new_lens 0, 1, 0, ""']


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def start_xvfb(size=SCREEN):
    """Xvfb of the size (width, height) on the first free display it finds itself; (process,
    display) or a skip."""
    if not shutil.which("Xvfb"):
        skip("Xvfb is not installed (scripts/install-deps brings it)")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 2 * PATIENCE
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.2)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        skip("no X server could be started here")
    return server, ":" + number.decode().strip()


def start_window_manager(display):
    """A small window manager (openbox) on the display, as every desktop has one: it frames
    the program's windows, places them and hands the keyboard over. The process, once it
    manages the screen, or a skip."""
    if not shutil.which("openbox"):
        skip("openbox is not installed (scripts/install-deps brings it)")
    environment = dict(os.environ, DISPLAY=display)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 2 * PATIENCE
    while time.monotonic() < deadline:
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=environment,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=30).stdout
        if "window id" in check:
            return manager
        if manager.poll() is not None:
            break
        time.sleep(0.1)
    manager.kill()
    manager.wait()
    sys.exit("openbox did not start on " + display)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


@contextlib.contextmanager
def ended(program):
    """The block that runs the program: one it leaves running (it failed on the way, or a
    question holds the program) is killed at its end."""
    try:
        yield program
    finally:
        if program.process.poll() is None:
            program.process.kill()
            program.process.wait()


def run_request(line):
    """The request that runs a line as a typed one."""
    return '[Run("' + line.replace('"', '""') + '")]'


class Program:
    """The running program: its standard output read as it comes, its socket to talk to."""

    def __init__(self, command, root, environment):
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, cwd=root, env=environment, text=True)
        self.output = []
        self.environment = environment
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        self.connection = self._connect(os.path.join(root, "keru", "kerugui.sock"))
        self.ask("CONNECT", "Lens")

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.output.append(line.rstrip("\n"))

    def _connect(self, path):
        deadline = time.monotonic() + 3 * PATIENCE
        while True:
            if self.process.poll() is not None:
                sys.exit("the program ended before it listened:\n" + "\n".join(self.output))
            try:
                connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                connection.connect(path)
                return connection
            except OSError:
                if time.monotonic() > deadline:
                    sys.exit("nobody listens at the program's socket")
                time.sleep(0.05)

    def exchange(self, verb, payload):
        """The program's answer to a request: "OK ..." or the reason it gives, None when it
        has hung up (before or while the request goes out, or before its answer)."""
        data = payload.encode()
        answer = b""
        try:
            self.connection.sendall(f"{verb} {len(data)}\n".encode() + data)
            while not answer.endswith(b"\n"):
                chunk = self.connection.recv(4096)
                if not chunk:
                    return None
                answer += chunk
        except (BrokenPipeError, ConnectionResetError):
            return None
        return answer.decode().strip()

    def ask(self, verb, payload):
        answer = self.exchange(verb, payload)
        if answer is None:
            sys.exit("the program hung up")
        if not answer.startswith("OK"):
            sys.exit(f"{payload}: {answer}")

    def run(self, line):
        self.ask("EXECUTE", run_request(line))

    def mark(self):
        """A line of the program's own ("status: ...") that comes after all that the lines sent
        before it print: where their output ends. False when the program does not take it
        now (a question waits for its answer)."""
        answer = self.exchange("EXECUTE", run_request(END_MARK))
        return answer is not None and answer.startswith("OK")

    def report_lines(self, start, marked, seconds=90):
        """The placement report printed after the output's line start, whole: up to the mark
        sent after its request when there is one (the program writes it at once, but it is
        read a line at a time), else once the output stays quiet for a second. None when no
        report comes in the time."""
        deadline = time.monotonic() + seconds
        quiet, count = None, -1
        while time.monotonic() < deadline:
            with self.lock:
                lines = self.output[start:]
            begin = next((k for k, l in enumerate(lines) if l.startswith("frame client at ")), None)
            if begin is not None:
                end = next((k for k in range(begin, len(lines)) if lines[k].startswith(END_MARK_LINE)), None)
                if end is not None:
                    return lines[begin:end]
                if not marked:
                    if len(lines) != count:
                        quiet, count = time.monotonic() + 1.0, len(lines)
                    elif time.monotonic() > quiet:
                        return lines[begin:]
            if self.process.poll() is not None:
                sys.exit("the program ended:\n" + "\n".join(self.output[-40:]))
            time.sleep(0.05)
        return None

    def placement(self):
        """The program's placement report, asked after the lines sent before it have run;
        None from a program that gives none in the time."""
        with self.lock:
            start = len(self.output)
        # A question the keys sent before answer may not have had them yet ("busy").
        deadline = time.monotonic() + PATIENCE
        while True:
            answer = self.exchange("EXECUTE", run_request("\x1bplacement areas"))
            if answer is None:
                sys.exit("the program hung up")
            if answer.startswith("OK"):
                break
            if time.monotonic() > deadline:
                sys.exit(f"the program stays held up and gives no placement report: {answer}")
            time.sleep(0.2)
        lines = self.report_lines(start, self.mark())
        return parse_placement(lines) if lines else None


def numbers(text):
    """'12,34 560x78' -> (12, 34, 560, 78)"""
    at, size = text.split(" ")[:2]
    x, y = at.split(",")
    w, h = size.split("x")
    return int(x), int(y), int(w), int(h.rstrip(","))


def parse_placement(lines):
    report = {"windows": [], "dialogs": [], "areas": {}}
    area = None
    for line in lines:
        if line.startswith("frame client at "):
            report["client"] = numbers(line[len("frame client at "):])
            report["screen"] = numbers(line.split(", screen ")[1])
        elif line.startswith(("window ", "dialog ")):
            name, _, rect = line.rpartition(" at ")
            report["windows" if line.startswith("window ") else "dialogs"].append((name, numbers(rect)))
        elif line.startswith("area "):
            head, _, rest = line.partition(" at ")
            fields = rest.split(", ")
            area = {"rect": numbers(fields[0]), "rows": []}
            for f in fields[1:]:
                word, value = f.split(" ")
                area[word] = value
            area["cell"] = tuple(int(v) for v in area["cell"].split("x"))
            report["areas"][int(head.split()[1])] = area
        elif line.startswith("  ") and area is not None and ": " in line:
            y, _, text = line.strip(" ").partition(": ")
            if y.lstrip("-").isdigit():
                area["rows"].append((int(y), line.split(": ", 1)[1]))
        elif area is not None:
            area = None
    return report


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True, timeout=30)
    # One byte a pixel, 0 where the pixel is dark (ink), 255 elsewhere.
    return subprocess.run(["convert", path, "-colorspace", "gray", "-threshold", "50%", "-depth", "8", "gray:-"],
                          check=True, stdout=subprocess.PIPE, timeout=30).stdout


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


WINDOW_LINE = re.compile(r"^( *)0x([0-9a-f]+) (.*): \(.*\) +(\d+)x(\d+)\+-?\d+\+-?\d+ +\+(-?\d+)\+(-?\d+)$")


def x_query(display, *command, tries=20):
    """What an X tool (xwininfo, xdotool search) prints of the screen's windows. It walks them
    one question a window, so a window that closes during the walk fails the whole walk with
    an X error: ask again. (A search that finds nothing ends with 1 and says nothing.)"""
    for _ in range(tries):
        run = subprocess.run(command, env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=60)
        if run.returncode == 0 or not run.stderr.strip():
            return run.stdout
        time.sleep(0.05)
    raise RuntimeError(f"{command[0]} could not walk the windows {tries} times running: {run.stderr.strip()}")


def window_tree(display):
    """What xwininfo says of every window below the root."""
    return x_query(display, "xwininfo", "-root", "-tree")


def server_windows(display):
    """The windows the X server shows (viewable ones), by id: name, rectangle on the screen,
    parent (None for a window of the screen's own) and the name of the screen's window
    that holds it."""
    tree = window_tree(display)
    windows = {}
    open_parents = []
    for line in tree.splitlines():
        m = WINDOW_LINE.match(line)
        if not m:
            continue
        indent, number = len(m[1]), int(m[2], 16)
        while open_parents and open_parents[-1][0] >= indent:
            open_parents.pop()
        parent = open_parents[-1][1] if open_parents else None
        open_parents.append((indent, number))
        name = m[3][1:-1] if m[3].startswith('"') else ""
        windows[number] = {"name": name, "rect": (int(m[6]), int(m[7]), int(m[4]), int(m[5])), "parent": parent,
                           "top": windows[parent]["top"] if parent in windows else name}
    shown = viewable(display)
    return {number: window for number, window in windows.items() if number in shown}


def viewable(display, depth=None):
    """The ids of the windows the X server shows (below the root, to the depth given): one
    question to the server, where one per window took seconds."""
    words = ["search", "--onlyvisible"] + (["--maxdepth", str(depth)] if depth else []) + ["--name", ""]
    return {int(k) for k in x_query(display, "xdotool", *words).split()}


def rect_text(rect):
    x, y, w, h = rect
    return f"at {x},{y} {w}x{h}"


def check_placement(windows, problems, when):
    """Each shown window wholly inside the one it opens in, or on the screen."""
    screen = (0, 0) + SCREEN
    for window in windows.values():
        if window["name"] == "Openbox":
            continue  # the window manager's own, never shown on the screen
        parent = windows.get(window["parent"])
        if parent is None and not inside(window["rect"], screen):
            name = f'"{window["name"]}"' if window["name"] else "a window"
            problems.append(f"{when}: {name} {rect_text(window['rect'])} is not wholly on the screen {SCREEN[0]}x{SCREEN[1]}")
        elif parent is not None and not inside(window["rect"], parent["rect"]):
            problems.append(f'{when}: a window of "{window["top"]}" {rect_text(window["rect"])} reaches outside the '
                            f"window it opens in, {rect_text(parent['rect'])} on the screen")
    print(f"{when}: {len(windows)} windows shown")


def covered(report, area_number, rect):
    """A window other than the area's own that lies over part of the rectangle. The sheet's
    window comes to the front of the frame's windows when the sheet opens: only windows of
    their own and dialogs can cover it."""
    x, y, w, h = rect
    for name, (wx, wy, ww, wh) in report["windows"] + report["dialogs"]:
        slot = int(name.split()[1]) if name.startswith("window ") else None
        if slot == area_number or (area_number == 3 and slot is not None and slot not in (4, 5, 6, 40)):
            continue
        if wx < x + w and x < wx + ww and wy < y + h and y < wy + wh:
            return name
    return None


def cells_of(area, ink, row_top):
    """Per character column of a row: the ink of its cell, for the columns the area shows."""
    ax, ay, aw, ah = area["rect"]
    cw, ch = area["cell"]
    margin = int(area["margin"])
    first = int(area["column"])
    columns = (aw - margin) // cw
    top = ay + row_top
    width = SCREEN[0]

    def cell(k):
        left = ax + margin + k * cw
        return tuple(ink[(top + r) * width + left:(top + r) * width + left + cw] for r in range(ch))
    return [cell(k) for k in range(columns)], first


def check_text_area(area, ink, name, problems, when, sheet=False):
    """A text window: every cell of a repeated character alike to the pixel, blanks without
    ink, no line cut at the right edge. A sheet scrolls sideways and draws frames and
    buttons round its cells, and its current cell's frame reaches a pixel or two into the
    cells beside it: there the characters' cells are compared within two pixels of their
    edges, and the current cell, drawn inverse, is left out."""
    cw, ch = area["cell"]
    rows = [(y, text) for y, text in area["rows"] if text.strip()]
    if len(rows) < 5:
        problems.append(f"{when}: the {name} shows only {len(rows)} rows")
        return
    glyphs = {}
    compared = stray = 0
    # A sheet's first row is its button line: the labels stand on the buttons' raised faces,
    # drawn apart from the text rows' cells, so its glyphs are compared among themselves.
    button_line = rows[0][0] if sheet else None
    for y, text in rows:
        cells, first = cells_of(area, ink, y)
        if not sheet and len(text.rstrip()) - first > len(cells):
            problems.append(f"{when}: the {name} cuts the line {text.rstrip()!r} at its right edge")
        for k, cell in enumerate(cells):
            column = first + k
            c = text[column] if column < len(text) else " "
            if sheet:
                cell = tuple(line[2:-2] for line in cell[2:-2])
                # The current cell shows inverse, light on dark: not compared.
                if c == " " or sum(line.count(0) for line in cell) * 2 > sum(len(line) for line in cell):
                    continue
            if c == " ":
                # A blank's cell holds no ink, but what a neighbour's glyph reaches into
                # by a pixel.
                if any(b"\x00" in line[1:-1] for line in cell) and stray < 3:
                    stray += 1
                    problems.append(f"{when}: the {name} has ink in the blank column {column} of {text.rstrip()!r}")
                continue
            seen = glyphs.setdefault((column, c, y == button_line), cell)
            if seen is not cell:
                compared += 1
                if seen != cell:
                    problems.append(f"{when}: the {name}: {c!r} at column {column} differs between rows, "
                                    f"the font is not fixed-pitch (row at {y}: {text.rstrip()!r})")
                    return
    if compared < 20:
        problems.append(f"{when}: the {name}: only {compared} repeated characters to compare")
    print(f"{when}: the {name}: {len(rows)} rows, cell {cw}x{ch}, {compared} repeated characters alike")


def listing_area(windows, ink, listing):
    """The text window's client that shows the listing: the innermost window with ink in the
    rows where the listing has text and none in its empty rows, laid out in the text cells."""
    cw, ch = TEXT_CELL
    best = None
    for window in windows.values():
        x, y, w, h = window["rect"]
        if h < TEXT_MARGIN + len(listing) * TEXT_ROW or w < TEXT_MARGIN + 20 * cw or y + h > SCREEN[1]:
            continue
        matched = 0
        for k, text in enumerate(listing):
            top = y + TEXT_MARGIN + k * TEXT_ROW
            inked = any(0 in ink[(top + r) * SCREEN[0] + x + TEXT_MARGIN:(top + r) * SCREEN[0] + x + w] for r in range(ch))
            matched += inked == bool(text.strip())
        key = (matched, -w * h)
        if best is None or key > best[0]:
            best = (key, window)
    if best is None or best[0][0] < len(listing):
        return None
    return {"rect": best[1]["rect"], "cell": TEXT_CELL, "margin": TEXT_MARGIN, "column": 0,
            "rows": [(TEXT_MARGIN + k * TEXT_ROW, text) for k, text in enumerate(listing)]}


def private_environment(program, root, session=None):
    """A private folder without a fonts file and the settings of a new user, in root (with
    the INI entries of session, when given)."""
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
    run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME),
                          os.path.join(master, run_session.INI_NAME), session or run_session.Session(), root)
    shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
    if os.path.exists(os.path.join(root, "private", "bin", "fonts.bin")):
        sys.exit("the master copy ships a fonts file: the stock font would not be looked at")
    os.chmod(root, 0o700)
    environment = dict(os.environ)
    for name in ("KERU_HEADLESS", "KERU_FAKE_CLOCK", "KERU_DIALOG_ANSWERS", "WAYLAND_DISPLAY"):
        environment.pop(name, None)
    environment.update({"XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": root, "TMPDIR": root, "HOME": root,
                        "LC_ALL": "C.UTF-8"})
    return environment


def listed_lines(program):
    """The lines the listing prints, as the same lines typed headless print them."""
    with run_session.run_folder("keru-screen-") as root:
        environment = private_environment(program, root)
        environment.update({"KERU_HEADLESS": "1", "QT_QPA_PLATFORM": "offscreen", "KERU_BOX_ANSWERS": ""})
        run = subprocess.run([program], input="\n".join(TRIPLET + LISTING) + "\n", stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=120)
    lines = run.stdout.splitlines()
    if "> " + LISTING[-1] not in lines:
        sys.exit("the headless run did not list the lens:\n" + run.stdout)
    start = lines.index("> " + LISTING[-1]) + 1
    end = next((k for k in range(start, len(lines)) if lines[k].startswith(("> ", "KERU:"))), len(lines))
    return lines[start:end]


def check_listing(display, listing, shots, problems):
    windows = server_windows(display)
    ink = screenshot(display, os.path.join(shots, "1-listing.png"))
    check_placement(windows, problems, "listing")
    area = listing_area(windows, ink, listing)
    if area is None:
        problems.append("listing: no window shows the listing's rows in the text windows' 8x16 cells")
    else:
        check_text_area(area, ink, "text window", problems, "listing")


def check_first_session(display, report, shots, problems):
    windows = server_windows(display)
    ink = screenshot(display, os.path.join(shots, "2-first-session.png"))
    check_placement(windows, problems, "first session")
    if report is None:
        problems.append("first session: the program gives no placement report: the lens sheet is not looked at")
        return
    sheet = report["areas"].get(3)
    over = covered(report, 3, sheet["rect"]) if sheet else None
    if sheet is None:
        problems.append("lens sheet: the report shows no sheet")
    elif over:
        problems.append(f"lens sheet: {over} covers the sheet")
    else:
        check_text_area(sheet, ink, "lens sheet", problems, "lens sheet", sheet=True)
    names = [name for name, _ in report["windows"]]
    if not any(int(name.split()[1]) >= 7 for name in names):
        problems.append(f"first session: no graphics window shown: {names}")


def until(check, seconds=PATIENCE, done=bool):
    """check's first answer that is done (true), asked again and again for a while; the
    last answer when none was. The time is what a loaded machine may take for what comes
    at once on a quiet one: a wait for what must not come says how long."""
    deadline = time.monotonic() + seconds
    while True:
        answer = check()
        if done(answer) or time.monotonic() > deadline:
            return answer
        time.sleep(0.1)


def settled(check, seconds=PATIENCE):
    """The problems check finds on the screen once the screen has caught up with the program:
    it is looked at again while it shows any, for a while."""
    deadline = time.monotonic() + seconds
    while True:
        found = []
        check(found)
        if not found or time.monotonic() > deadline:
            return found
        time.sleep(0.5)


def reported(problems, heading, shots):
    """The test's exit status: 1 after listing the problems under the heading, 0 without any."""
    if not problems:
        return 0
    print(heading + " (screenshots in " + shots + "):", file=sys.stderr)
    for p in problems:
        print("  " + p, file=sys.stderr)
    return 1


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for tool in ("import", "convert", "xwininfo", "xprop", "xdotool"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/install-deps brings it)")
    os.makedirs(shots, exist_ok=True)
    server, display = start_xvfb()
    manager = None
    problems = []
    try:
        manager = start_window_manager(display)
        listing = listed_lines(program)
        with run_session.run_folder("keru-screen-") as root:
            environment = private_environment(program, root)
            # Every widget a window of the X server's own, so that the server knows where
            # each of the frame's windows stands.
            environment.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "QT_USE_NATIVE_WINDOWS": "1",
                                "KERU_BOX_ANSWERS": "ok;ok;ok;ok"})
            keru = Program([program, "-S", "dde_server On"], root, environment)
            with ended(keru):
                for line in TRIPLET + LISTING:
                    keru.run(line)
                keru.placement()  # the lines have run
                problems += settled(lambda found: check_listing(display, listing, shots, found))
                for line in PLOTS:
                    keru.run(line)
                report = keru.placement()
                problems += settled(lambda found: check_first_session(display, report, shots, found))
                keru.run("quit")
                try:
                    keru.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass  # a question about the changed lens: the kill at the block's end answers it
            with open(os.path.join(shots, "transcript.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(keru.output) + "\n")
    finally:
        if manager:
            stop(manager)
        stop(server)
    return reported(problems, "the screen shows faults", shots)


if __name__ == "__main__":
    sys.exit(main())
