#!/usr/bin/env python3
"""A click into text window 1 while a tolerance run with compensators works, on a desktop.

Usage: busy_clicks.py <kerugui> <folder for the screenshots>

The Cooke triplet of the sample lenses, three spot operands and two thicknesses as
compensators: the tolerance analysis takes a second or more, during which the program takes
no click. The user, waiting, clicks into the empty text window where the listing's nominal
error function will stand once it is printed (a place found first by a run of the same line).
Once the run has ended the message line must show no value ("c2 = 0.0086967..." is what a
click on that number shows): the click was aimed at an empty window, not at the number that
came under it. The same place clicked after the run shows the number's value, the one the
listing prints there, so the place is on a number.

Whether the click came while the run worked is read in the output log: the listing's last
heading is not there yet when the click has been made. A run that ends before the click is
made again with the analysis repeated in the line.

Exits 77 (skipped) when no X server can start or a tool is missing.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import xsession  # noqa: E402

SETUP = ["stp olog On", f"open lens private . {xsession.SAMPLE} yes",
         "OPE NEW", 'O 1 "SPOT" 1 "axis"', 'O 2 "SPOT 0 0.7" 1 "zone"', 'O 3 "SPOT 0 1" 1 "edge"', "END",
         "VAR NEW", "V 1 6 0 TH", "V 2 4 0 TH", "END"]
RUN = "tolerance_analysis 0 29"
LAST_HEADING = "COMPENSATOR STATISTICS"
NOMINAL = re.compile(r"^Nominal error function +(\S+)")
VALUE_SHOWN = re.compile(r"^([a-j])(\d+) = (\S+)$")


def listings_ended(desk):
    """How many tolerance listings the output log holds to their end."""
    return desk.log.whole("").count(LAST_HEADING)


def nominal_place(desk):
    """Where the first page of the run shows the nominal error function's value: the screen
    point of its middle and the number printed there."""
    _, _, lines = desk.report("areas")
    area = fs.parse_placement(lines)["areas"][1]
    x, y, _, _ = area["rect"]
    cw, ch = area["cell"]
    margin = int(area["margin"])
    for top, text in area["rows"]:
        m = NOMINAL.match(text)
        if m:
            column = m.start(1) + len(m[1]) // 2
            return (x + margin + column * cw + cw // 2, y + top + ch // 2), m[1]
    return None, None


def busy_click(desk, point, runs):
    """The line typed in the command line, Enter, and a click at the point at once: whether
    the click came before the run had ended."""
    desk.run("clear_text_window")
    windows, _, _ = desk.report()
    x, y, w, h = windows[3]["rect"]
    desk.click(x + w // 3, y + 30)
    before = listings_ended(desk)
    desk.xdo("type", "--delay", "10", "; ".join([RUN] * runs))
    desk.key("Return", 0.2)
    desk.click(*point, wait=0)
    in_time = listings_ended(desk) < before + runs
    desk.shot(f"clicked-during-{runs}")
    desk.until(lambda: listings_ended(desk) >= before + runs, 120)
    return in_time


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with xsession.desktop(program, shots, "busy_clicks") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        for line in SETUP:
            desk.run(line)
        desk.start()
        desk.run(RUN)
        desk.until(lambda: listings_ended(desk) >= 1, 120)
        point, printed = nominal_place(desk)
        if point is None:
            desk.shot("no-nominal")
            sys.exit("the tolerance listing's first page shows no nominal error function")
        for runs in (1, 3, 9):
            if busy_click(desk, point, runs):
                break
        else:
            sys.exit("every run ended before the click came: no click was made while one worked")
        # A value clicked shows 200 ms after the click is taken: looked for over two seconds.
        shown = desk.until(lambda: desktop.message_line(desk.report()[2]), 2,
                           done=lambda text: text and VALUE_SHOWN.match(text))
        desk.shot("after-the-run")
        if shown and VALUE_SHOWN.match(shown):
            desk.problems.append(f'a click into the empty text window while the run worked shows "{shown}" once the '
                                 f"run has ended: the value of a number that came under it, never pointed at")
        # The same place clicked now holds the number: its value shows, as the listing prints it.
        desk.click(*point)
        shown = desk.until(lambda: desktop.message_line(desk.report()[2]),
                           done=lambda text: text and VALUE_SHOWN.match(text))
        desk.shot("clicked-after")
        m = shown and VALUE_SHOWN.match(shown)
        if not m or abs(float(m[3]) - float(printed)) > 0.5e-6:
            desk.problems.append(f'a click on the nominal error function {printed} after the run shows "{shown}", '
                                 "not its value")
        return fs.reported(desk.problems, "a click into text window 1 while a tolerance run works", shots)


if __name__ == "__main__":
    sys.exit(main())
