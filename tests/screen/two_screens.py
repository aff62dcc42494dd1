#!/usr/bin/env python3
"""A newcomer's design job done from the menus, over starts on a 1024 x 768 screen and a
large one (1600 x 1200) in one settings folder, each start ended by File > Exit:

- the first start (1024 x 768, after a start on the large screen left its window places
  in the settings): text window 1 shows its caption and the first command's output, not
  hidden behind the command window; a singlet typed from scratch (the lens lines typed into
  the command line); Lens > Gaussian beam opens the beam sheet; Analysis > Transfer function,
  its questions answered with Enter, plots all the lens's wavelengths (the offered answer is
  "All wavelengths" on a lens of three) in a window of half the screen's width; Graphics >
  Element drawing... draws the singlet's element;
- the second start (the large screen again): text window 1's caption shows;
- a third start on the large screen with the place an earlier program saved for text window
  1 behind the command window (0, 0): the window is placed afresh with its caption shown.

Each step is read where the user sees it: the placement report of the windows on the screen
(caption against the command window), the output log (`stp olog On`) and the screenshots,
which stay in the folder given.

Usage: two_screens.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import menu_walk  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

SMALL, LARGE = (1024, 768), (1600, 1200)
# A singlet of N-BK7 with three wavelengths, typed line by line.
SINGLET = ['LEN NEW "newcomer singlet"', "WV 0.4861 0.5876 0.6563", "EBR 5", "ANG 3", "NXT", "RD 51.5", "TH 4",
           "GLA N-BK7", "AST", "NXT", "RD -51.5", "TH 48", "PY 0", "NXT", "END"]
# The place the base program saved for text window 1 after a start on a small screen: behind
# the command window, its caption hidden.
HIDDEN_PLACE = "0 0 664 712 12802 0 0"


def ini_path(root):
    return os.path.join(root, "config", run_session.MAKER_FOLDER, run_session.INI_NAME)


def set_place(root, slot, value):
    with open(ini_path(root), encoding="utf-8") as f:
        text = f.read()
    line = f"Window_geometry_{slot}={value}"
    text, found = re.subn(rf"^Window_geometry_{slot}=.*$", line, text, flags=re.M)
    if not found:
        sys.exit(f"the settings hold no Window_geometry_{slot} to change")
    with open(ini_path(root), "w", encoding="utf-8") as f:
        f.write(text)


class Start:
    """One start of the program on an X server of the size given, in the run folder."""

    def __init__(self, keru, root, display, shots, size, name):
        self.name, self.size, self.keru = name, size, keru
        self.desk = desktop.Desk(keru, root, display, shots)
        self.walk = menu_walk.Walk(keru, root, display, shots)

    def shot(self, what):
        return self.desk.shot(f"{self.name}-{what}")[0]

    def caption_shown(self, problems):
        """Text window 1 shows its caption: its top lies below the command window's bottom or
        beside it, on the frame's client."""
        self.desk.run("prt 6*7")
        windows, client, _ = self.desk.report()
        path = self.shot("text-window")
        if 1 not in windows or 3 not in windows:
            problems.append(f"{self.name}: text window 1 or the command window is not shown ({path})")
            return
        x, y, w, h = windows[1]["rect"]
        cx, cy, cw, ch = windows[3]["rect"]
        middle = x + min(w, client[2]) // 2
        behind = cx <= middle < cx + cw and cy <= y + 10 < cy + ch
        if behind or y < client[1] or y + 20 > client[1] + client[3]:
            problems.append(f"{self.name}: text window 1 at {x},{y} {w}x{h} hides its caption (command window at "
                            f"{cx},{cy} {cw}x{ch}, frame client {client}) ({path})")
        else:
            print(f"{self.name}: text window 1 at {x},{y} {w}x{h}, its caption below the command window")

    def exit(self, problems):
        self.walk.exit_by_menu(self.name)
        problems += self.walk.problems + self.desk.problems


def design_job(start, problems):
    """The job of the first start: a lens typed, the beam sheet, the transfer function and the
    element drawing, each from its menu."""
    walk = start.walk
    start.desk.run("stp olog On")
    for line in SINGLET:
        walk.send(line)
    shown = start.desk.log.whole(r"^END")
    if "Error" in shown:
        problems.append(f"{start.name}: the typed singlet was refused:\n{shown}")
    for path in ("Lens/Gaussian beam", "Analysis/Transfer function", "Graphics/Element drawing..."):
        before = start.desk.log.whole(r".")
        walk.choose(path)
        said = start.desk.log.whole(r".")[len(before):]
        start.shot(re.sub(r"\W+", "-", path).strip("-"))
        if "Error in" in said:
            problems.append(f"{start.name}: {path} failed:\n{said}")
        if path == "Lens/Gaussian beam" and "Gaussian beam" not in said and "beam_sheet" not in said:
            problems.append(f"{start.name}: {path} opened no beam sheet:\n{said}")
        if path == "Analysis/Transfer function":
            if not re.search(r"(?m)^<< wavelengths[^\n]*\n>> (chr|All wavelengths|1)$", said):
                problems.append(f"{start.name}: {path} does not offer all the wavelengths of a lens of three:\n{said}")
            windows, _, lines = start.desk.report()
            plots = [w for slot, w in windows.items() if 7 <= slot <= 38]
            if not plots:
                problems.append(f"{start.name}: {path} shows no graphics window")
            elif plots[0]["rect"][2] < start.size[0] // 2:
                problems.append(f"{start.name}: the plot opens {plots[0]['rect'][2]} pixels wide on a screen "
                                f"{start.size[0]} wide")



def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.echoed_folder(program, shots, "two-screens") as (root, environment):
        steps = [(LARGE, "large-first", None), (SMALL, "small", design_job), (LARGE, "large-again", None),
                 (LARGE, "large-hidden-place", None)]
        for size, name, job in steps:
            if name == "large-hidden-place":
                set_place(root, 1, HIDDEN_PLACE)
            with xsession.on_screen([program, "-S", "dde_server On"], root, environment, shots, name,
                                    size) as (display, keru):
                start = Start(keru, root, display, shots, size, name)
                start.caption_shown(problems)
                if job:
                    job(start, problems)
                start.exit(problems)
    return fs.reported(problems, "the newcomer's job over two screen sizes", shots)


if __name__ == "__main__":
    sys.exit(main())
