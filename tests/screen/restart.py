#!/usr/bin/env python3
"""The workbench started again and again in the same settings folder, on a desktop, as a user
starts it day after day with the settings file the last start wrote.

Usage: restart.py <kerugui> <folder for the screenshots>

The first start ends with the lens sheet open, the second with text window 1 maximized,
the third with a picture in a graphics window; each ends by File > Exit. Every start after
the first opens the sample lens named on its command line and is checked:

- the first command's output (`prt 6*7`) shows in text window 1 at once;
- a left click into text window 1 keeps its text, and a right click opens its pop-up menu;
- a listing longer than the window (three ray fans) reaches its last row by the
  wheel, by Page Down and by Ctrl+End, and its first row by Ctrl+Home, each on the screen;
- the command window has its own size (as on the first start), whatever the last start
  left open.

Text window 1, maximized, shows its first row below the command window, not under it. A
headless run on the same settings between two desktop starts leaves the window places as
the desktop wrote them. The editor opened on the last start lies wholly on the screen, the
window manager's frame included. Exits 77 (skipped) when no X server can start.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

# Three ray fans, some seventy lines, and a last line of its own.
LISTING = "fan; fan; fan; prt 6*9"
LAST = r"^ *54 *$"
PLACES = re.compile(r"^Window_geometry_\d+=.*$", re.M)


def shot(desk, label):
    """A screenshot named for what it shows, in words joined by dashes."""
    return desk.shot(re.sub(r"\W+", "-", label).strip("-"))


def ini_path(root):
    return os.path.join(root, "config", run_session.MAKER_FOLDER, run_session.INI_NAME)


def window_places(root):
    with open(ini_path(root), encoding="utf-8") as f:
        return PLACES.findall(f.read())


def area(desk, n=1):
    return fs.parse_placement(desk.report("frames areas")[2])["areas"].get(n)


def inked(desk, path, a, row):
    """Whether the screen shows ink on the area's row (its top in the area's client)."""
    x, y, w, _ = a["rect"]
    pixels = desk.crop(path, (x, y + row, min(w, 300), a["cell"][1]))
    return any(v < 128 for v in pixels)


def row_shown(desk, name, a, pattern):
    """The area's row that matches pattern is reported and shows ink on the screen."""
    rows = [y for y, text in (a or {"rows": []})["rows"] if re.search(pattern, text)]
    path, _ = shot(desk, name)
    if not rows:
        desk.problems.append(f"{name}: text window 1 holds no row like {pattern!r}")
        return False
    if not inked(desk, path, a, rows[-1]):
        desk.problems.append(f"{name}: text window 1's row {pattern!r} is blank on the screen")
        return False
    return True


def click_keeps_text(desk, name, windows):
    x, y, w, h = windows[1]["rect"]
    desk.click(x + w // 2, y + h - 40)
    row_shown(desk, f"{name}-left-click", area(desk), r"^ *42")
    before = set(desk.popups())
    desk.click(x + w // 2, y + h // 2, button=3)
    opened = desk.until(lambda: set(desk.popups()) - before)
    shot(desk, f"{name}-right-click")
    if not opened:
        desk.problems.append(f"{name}: a right click into text window 1 opens no pop-up menu")
    desk.key("Escape")
    desk.until(lambda: not set(desk.popups()) - before)


def rows(desk):
    """Text window 1's rows as reported, (0, "") for an empty window."""
    return (area(desk) or {"rows": []})["rows"] or [(0, "")]


def listing_ends(desk, name, windows):
    """The listing's last row by the wheel, Page Down and Ctrl+End, its first by Ctrl+Home."""
    desk.run("clear_text_window")
    desk.run(LISTING)
    x, y, w, h = windows[1]["rect"]
    # The keys go to the window clicked; in its left margin, where no value waits for the
    # click to show it (the keys wait meanwhile).
    ax, ay, _, ah = area(desk)["rect"]
    desk.click(ax + 1, ay + ah // 2)
    ways = [("Ctrl+End", lambda: desk.key("ctrl+End", 0.05)),
            ("the wheel", lambda: desk.click(x + w // 2, y + h // 2, button=5, wait=0.05)),
            ("Page Down", lambda: desk.key("Next", 0.05))]
    shown = (area(desk) or {"rows": []})["rows"]
    if len(shown) < 3:
        desk.problems.append(f"{name}: text window 1 shows {len(shown)} rows after the listing")
        return
    top = None
    for way, keys in ways:
        first = None
        # A key pressed as the one before is still taken may be lost on a loaded machine: a
        # few presses, each waited for.
        for _ in range(3):
            desk.key("ctrl+Home")
            first = desk.until(lambda: rows(desk)[0][1].startswith(">> clear_text_window") and rows(desk), 5)
            if first:
                break
        if not first:
            shot(desk, f"{name}-ctrl-home")
            desk.problems.append(f"{name}: Ctrl+Home does not bring back the listing's first row: {rows(desk)[:1]}")
            return
        if top is None:
            top = first
            row_shown(desk, f"{name}-ctrl-home", area(desk), r"^>> clear_text_window")
        reached = None
        for _ in range(40):
            keys()
            reached = desk.until(lambda: re.match(LAST, rows(desk)[-1][1]) and rows(desk), 0.5)
            if reached:
                break
        label = f"{name}-{re.sub(r'[^a-z]+', '-', way.lower())}"
        if not reached:
            shot(desk, label)
            desk.problems.append(f"{name}: {way} never reaches the listing's last row: {rows(desk)[-1:]}")
            continue
        row_shown(desk, label, area(desk), "^" + re.escape(reached[-1][1]) + "$")
    print(f"{name}: the listing runs from {top[0][1]!r} on, each way reached its last row")


def command_window_size(desk, name, windows, own):
    if 3 not in windows:
        desk.problems.append(f"{name}: the command window is not shown")
    elif windows[3]["rect"][2:] != own:
        desk.problems.append(f"{name}: the command window starts {windows[3]['rect'][2]}x{windows[3]['rect'][3]}, "
                             f"its own size is {own[0]}x{own[1]}")


def started_again(desk, name, own):
    """The checks of a later start: output, clicks, the listing, the command window."""
    desk.run("prt 6*7")
    windows, _, _ = desk.report("frames areas")
    if 1 not in windows:
        desk.problems.append(f"{name}: text window 1 is not shown")
        return windows
    command_window_size(desk, name, windows, own)
    row_shown(desk, f"{name}-first-output", area(desk), r"^ *42")
    click_keeps_text(desk, name, windows)
    listing_ends(desk, name, windows)
    return windows


def maximized_first_row(desk, name, windows):
    """Text window 1 maximized by a double click on its caption: its first row lies below the
    command window, which stays in front."""
    x, y, w, h = windows[1]["rect"]
    desk.click(x + w // 3, y + 8, double=True)
    client = desk.report()[1]
    maximized = desk.until(lambda: (lambda a: a and a["rect"][2] >= client[2] * 9 // 10 and a)(area(desk)))
    shot(desk, f"{name}-maximized")
    if not maximized:
        desk.problems.append(f"{name}: text window 1 did not maximize on a double click on its caption")
        return
    command = desk.report()[0][3]["rect"]
    if maximized["rect"][1] < command[1] + command[3]:
        desk.problems.append(f"{name}: maximized text window 1 starts at y {maximized['rect'][1]}, under the command "
                             f"window that ends at {command[1] + command[3]}")


def editor_on_screen(desk, name):
    """The editor, a window of its own, opens wholly on the screen, its frame included."""
    before = set(fs.server_windows(desk.display))
    desk.run("editor_new")
    opened = desk.until(lambda: [w for w in desk.new_windows(before) if w["name"].startswith("Editor")])
    shot(desk, f"{name}-editor")
    if not opened:
        desk.problems.append(f"{name}: editor_new shows no window titled 'Editor ...'")
        return
    desk.frames_on_screen(f"{name}, the editor open")


def exit_program(desk, name):
    """File > Exit, from text window 1 (the editor's own File menu has no Exit): the program
    ends."""
    ax, ay, _, ah = area(desk)["rect"]
    desk.click(ax + 1, ay + ah // 2)
    desk.key("alt+f x")
    try:
        desk.keru.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        shot(desk, f"{name}-exit")
        desk.problems.append(f"{name}: File > Exit did not end the program")
        desk.keru.process.kill()
        desk.keru.process.wait()


def start(desk, program):
    """The program started again in the same folder, on the sample lens."""
    lens = os.path.join(desk.root, "private", xsession.SAMPLE)
    desk.keru = fs.Program([program, "-S", "dde_server On", lens], desk.root, desk.keru.environment)


def headless_keeps_places(desk, program):
    before = window_places(desk.root)
    if not before:
        desk.problems.append("the desktop starts stored no window places (Window_geometry_N) in the settings")
        return
    environment = dict(desk.keru.environment, KERU_HEADLESS="1", QT_QPA_PLATFORM="offscreen", KERU_BOX_ANSWERS="")
    environment.pop("DISPLAY", None)
    subprocess.run([program], input="prt 6*7\n", stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                   cwd=desk.root, env=environment, text=True, timeout=120)
    after = window_places(desk.root)
    changed = [f"{b} -> {a}" for b, a in zip(before, after) if a != b]
    if changed or len(before) != len(after):
        desk.problems.append("a headless run changed the window places the desktop wrote: " + "; ".join(changed))


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with xsession.desktop(program, shots, "restart") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        desk.run("stp olog On")
        desk.run(f"open lens private . {xsession.SAMPLE} yes")
        windows, _, _ = desk.report()
        own = windows[3]["rect"][2:]
        # The first start ends with the lens sheet open.
        desk.run("new_lens 0")
        desk.until(lambda: area(desk, 3))
        shot(desk, "first-start-sheet")
        exit_program(desk, "the first start")
        endings = [("the second start", lambda name, w: maximized_first_row(desk, name, w)),
                   ("the third start", lambda name, w: (desk.run("dialog_once = 3; draw"), shot(desk, name + "-drawn"))),
                   ("the fourth start", lambda name, w: editor_on_screen(desk, name))]
        try:
            for name, ending in endings:
                start(desk, program)
                windows = started_again(desk, name, own)
                if ending:
                    ending(name, windows)
                exit_program(desk, name)
                if name == "the third start":
                    headless_keeps_places(desk, program)
        finally:
            if desk.keru.process.poll() is None:
                desk.keru.process.kill()
                desk.keru.process.wait()
    return fs.reported(desk.problems, "the workbench started again", shots)


if __name__ == "__main__":
    sys.exit(main())
