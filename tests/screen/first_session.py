#!/usr/bin/env python3
"""The workbench on a real X server, as a new user first meets it.

Usage: first_session.py <kerugui> <folder for the screenshots>

Starts Xvfb on a free display, runs the real program on Qt's xcb platform with a private
folder of its own (no fonts file, as every new user has), and drives it through its local
socket: a Cooke triplet is entered and listed, then drawn, its ray fans, spot diagram and
transfer function plotted and the lens sheet opened. At two points the program reports
where its windows stand and what its text areas show (the `placement` report), and the
screen is photographed. The checks look at the pixels and at those reports:

- the text font is fixed-pitch: a character at a column looks the same, to the pixel,
  in every row of the listing that has it there, and no ink falls where a row has no text;
- no listed line is cut at the text window's right edge;
- the frame's client area is on the screen, and every window lies wholly inside it
  (dialogs inside the screen);
- the lens sheet's texts stay inside their cells: no ink where a sheet row has a blank.

Exits 77 (skipped) when no X server can be started here.
"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sessions"))
import run_session  # noqa: E402

SKIP = 77
SCREEN = (1400, 1000)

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
PLOTS = ["draw", "plr", "pls", "plm tfr mon 2 0.0 0 0 21 No", 'new_lens 0, 1, 0, ""']


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def start_xvfb():
    """Xvfb on the first free display it finds itself; (process, display) or a skip."""
    if not shutil.which("Xvfb"):
        skip("Xvfb is not installed (scripts/install-deps brings it)")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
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


class Program:
    """The running program: its standard output read as it comes, its socket to talk to."""

    def __init__(self, command, root, environment):
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, cwd=root, env=environment, text=True)
        self.output = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        self.connection = self._connect(os.path.join(root, "keru", "kerugui.sock"))
        self.ask("CONNECT", "Lens")

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.output.append(line.rstrip("\n"))

    def _connect(self, path):
        deadline = time.monotonic() + 30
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

    def ask(self, verb, payload):
        data = payload.encode()
        self.connection.sendall(f"{verb} {len(data)}\n".encode() + data)
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = self.connection.recv(4096)
            if not chunk:
                sys.exit("the program hung up")
            answer += chunk
        if not answer.startswith(b"OK"):
            sys.exit(f"{payload}: {answer.decode().strip()}")

    def run(self, line):
        self.ask("EXECUTE", '[Run("' + line.replace('"', '""') + '")]')

    def placement(self):
        """The program's placement report, asked after the lines sent before it have run."""
        with self.lock:
            start = len(self.output)
        self.run("\x1bplacement areas")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with self.lock:
                lines = self.output[start:]
            begin = next((k for k, l in enumerate(lines) if l.startswith("frame client at ")), None)
            if begin is not None and any(l.startswith("area ") for l in lines[begin:]):
                time.sleep(0.3)  # the rest of the report, and the screen catching up
                with self.lock:
                    lines = self.output[start:]
                return parse_placement(lines[begin:])
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        sys.exit("no placement report:\n" + "\n".join(self.output[-40:]))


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


def check_placement(report, problems, when):
    if not inside(report["client"], report["screen"]):
        problems.append(f"{when}: the frame's client area {report['client']} is not on the screen {report['screen']}")
    for name, rect in report["windows"]:
        if not inside(rect, report["client"]):
            problems.append(f"{when}: {name} at {rect} is not inside the frame's client area {report['client']}")
    for name, rect in report["dialogs"]:
        if not inside(rect, report["screen"]):
            problems.append(f"{when}: {name} at {rect} is not inside the screen {report['screen']}")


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


def check_text_area(report, ink, number, problems, when, sheet=False):
    """A text window: every cell of a repeated character alike to the pixel, blanks without
    ink, no line cut at the right edge. A sheet scrolls sideways and draws frames and
    buttons round its cells, and its current cell's frame reaches a pixel or two into the
    cells beside it: there the characters' cells are compared within two pixels of their
    edges, and the current cell, drawn inverse, is left out."""
    area = report["areas"].get(number)
    if area is None:
        problems.append(f"{when}: the report shows no text area {number}")
        return
    cw, ch = area["cell"]
    margin = int(area["margin"])
    over = covered(report, number, area["rect"])
    if over:
        problems.append(f"{when}: {over} covers text area {number}")
        return
    rows = [(y, text) for y, text in area["rows"] if text.strip()]
    if len(rows) < 5:
        problems.append(f"{when}: text area {number} shows only {len(rows)} rows")
        return
    glyphs = {}
    compared = stray = 0
    for y, text in rows:
        cells, first = cells_of(area, ink, y)
        if not sheet and len(text.rstrip()) - first > len(cells):
            problems.append(f"{when}: area {number} cuts the line {text.rstrip()!r} at its right edge")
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
                    problems.append(f"{when}: area {number} has ink in the blank column {column} of {text.rstrip()!r}")
                continue
            seen = glyphs.setdefault((column, c), cell)
            if seen is not cell:
                compared += 1
                if seen != cell:
                    problems.append(f"{when}: area {number}: {c!r} at column {column} differs between rows "
                                    f"(row at {y}: {text.rstrip()!r})")
                    return
    if compared < 20:
        problems.append(f"{when}: area {number}: only {compared} repeated characters to compare")
    print(f"{when}: area {number}: {len(rows)} rows, cell {cw}x{ch}, {compared} repeated characters alike")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for tool in ("import", "convert"):
        if not shutil.which(tool):
            skip(f"ImageMagick's {tool} is not installed (scripts/install-deps brings it)")
    os.makedirs(shots, exist_ok=True)
    server, display = start_xvfb()
    problems = []
    try:
        with tempfile.TemporaryDirectory(prefix="keru-screen-") as root:
            master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
            config = os.path.join(root, "config")
            os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
            run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME),
                                  os.path.join(master, run_session.INI_NAME), run_session.Session(), root)
            shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
            if os.path.exists(os.path.join(root, "private", "bin", "fonts.bin")):
                sys.exit("the master copy ships a fonts file: the stock font would not be looked at")
            os.chmod(root, 0o700)
            environment = dict(os.environ)
            for name in ("KERU_HEADLESS", "KERU_FAKE_CLOCK", "KERU_DIALOG_ANSWERS", "WAYLAND_DISPLAY"):
                environment.pop(name, None)
            environment.update({
                "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": root,
                "TMPDIR": root, "HOME": root, "LC_ALL": "C.UTF-8", "KERU_BOX_ANSWERS": "ok;ok;ok;ok",
            })
            keru = Program([program, "-S", "dde_server On"], root, environment)
            try:
                for line in TRIPLET + LISTING:
                    keru.run(line)
                listed = keru.placement()
                ink = screenshot(display, os.path.join(shots, "1-listing.png"))
                check_placement(listed, problems, "listing")
                check_text_area(listed, ink, 1, problems, "listing")
                for line in PLOTS:
                    keru.run(line)
                opened = keru.placement()
                ink = screenshot(display, os.path.join(shots, "2-first-session.png"))
                check_placement(opened, problems, "first session")
                check_text_area(opened, ink, 3, problems, "lens sheet", sheet=True)
                names = [name for name, _ in opened["windows"]]
                if not any(int(name.split()[1]) >= 7 for name in names):
                    problems.append(f"first session: no graphics window shown: {names}")
                keru.run("quit")
                try:
                    keru.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass  # a question about the changed lens: the kill below answers it
            finally:
                if keru.process.poll() is None:
                    keru.process.kill()
                    keru.process.wait()
            with open(os.path.join(shots, "transcript.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(keru.output) + "\n")
    finally:
        server.terminate()
        server.wait()
    if problems:
        print("the screen shows faults (screenshots in " + shots + "):", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
