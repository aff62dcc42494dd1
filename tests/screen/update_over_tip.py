#!/usr/bin/env python3
"""The update offer that comes over the tip of the day, on a desktop, against an update
server on 127.0.0.1 that offers a newer release: the program started as from a desktop's
icon (no lens, no start-up command), so that the tip of the day shows and greys the frame
while the check at start runs. Once the offer ("Download KERU") has come over the tip and
been closed, with Esc and with a click on its Cancel, the keyboard is the tip's again: Esc
then closes the tip, and a line typed after that runs in the command line.

Each step is photographed into the folder given.

Usage: update_over_tip.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import second_start  # noqa: E402
import update_check as uc  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

TIP = "Tip of the Day"
OFFER = "Download KERU"
# How the offer is closed on each start: refused with Esc, or accepted with Enter, after
# which the boxes of the download (its release notes, where the installer went) come and
# are closed with Enter too.
CLOSINGS = ("Escape", "Return")


def start(program, shots, served, closing, problems):
    address = run_session.serve(served)
    ini = [("Program", "Check_for_updates", "On"), ("Program", "Show_tips_at_startup", "On"),
           ("Update", "Address", f"{address}/{uc.FOLDER}/")]
    with run_session.run_folder("keru-update-over-tip-") as root:
        environment = xsession.desktop_environment(program, root, ini)
        environment["KERU_TEST_LOOPBACK_HTTP"] = "1"
        with xsession.on_screen([program], root, environment, shots, f"update_over_tip_{closing}",
                                starter=second_start.BareStart) as (display, keru):
            problems += [f"offer closed by {closing}: {p}" for p in offer_closed(display, keru, shots, closing)]


def titled(check, title):
    return [w for w in check.shown() if check.name(w) == title]


def offer_closed(display, keru, shots, closing):
    """What is wrong once the offer that came over the tip is closed by closing."""
    fs.until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TIP],
                                    env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL).returncode == 0)
    check = uc.Check(display, keru, shots)
    check.count = 10 * CLOSINGS.index(closing)
    tip = fs.until(lambda: titled(check, TIP))
    offer = fs.until(lambda: titled(check, OFFER))
    if not tip or not offer:
        check.shot(f"{closing}-missing")
        check.problems.append(f"the start shows {'a' if tip else 'no'} tip and {'an' if offer else 'no'} offer")
        return check.problems
    check.shot(f"{closing}-offer-over-tip")
    before = check.shown()
    check.x("xdotool", "windowactivate", "--sync", str(offer[0]))
    fs.until(lambda: check.x("xdotool", "getwindowfocus").strip() == str(offer[0]))
    check.x("xdotool", "key", closing)
    if fs.until(lambda: offer[0] in check.shown(), done=lambda shown: not shown):
        check.shot(f"{closing}-offer-stays")
        check.problems.append("the offer did not close")
        return check.problems
    # The download's boxes, each closed with Enter once it has the keyboard.
    for what in ("the release notes", "where the installer was saved")[:2 if closing == "Return" else 0]:
        box = check.new_window(before, "kerugui", what)
        if box is None:
            return check.problems
        check.shot(what.replace(" ", "-"))
        check.enter(box)
        before.add(box)
        if fs.until(lambda: box in check.shown(), done=lambda shown: not shown):
            check.problems.append(f"Enter did not close the box of {what}")
    focused = fs.until(lambda: check.x("xdotool", "getwindowfocus").strip() == str(tip[0]), seconds=10)
    check.shot(f"{closing}-offer-closed")
    if not focused:
        holder = check.x("xdotool", "getwindowfocus", "getwindowname").strip()
        check.problems.append(f"the keyboard is on {holder!r}, not on the tip that the offer came over")
    check.x("xdotool", "key", "Escape")
    if fs.until(lambda: tip[0] in check.shown(), done=lambda shown: not shown, seconds=10):
        check.shot(f"{closing}-tip-stays")
        check.problems.append("Esc pressed after the offer closed does not close the tip")
        return check.problems
    check.x("xdotool", "type", "--delay", "40", "quit")
    check.x("xdotool", "key", "Return")
    try:
        check.keru.process.wait(timeout=fs.PATIENCE)
    except subprocess.TimeoutExpired:
        check.shot(f"{closing}-quit-typed")
        check.problems.append("quit typed after the tip closed did not end the program")
    return check.problems


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    xsession.screen_tools(shots)
    problems = []
    with tempfile.TemporaryDirectory(prefix="keru-update-server-") as served:
        uc.publish(served, "newer")
        for closing in CLOSINGS:
            start(program, shots, served, closing, problems)
    return fs.reported(problems, "the update offer over the tip of the day", shots)


if __name__ == "__main__":
    sys.exit(main())
