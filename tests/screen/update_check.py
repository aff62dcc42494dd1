#!/usr/bin/env python3
r"""The update check on a desktop, against an update server on 127.0.0.1.

Usage: update_check.py <kerugui> <folder for the screenshots>

Help > Check for updates and a typed check_updates, with the server's latest release the
running one, with a server that has no update information (not found), and with a newer
release whose notes hold a terminal's control sequences: every result is a message box that
the frame owns (its WM_TRANSIENT_FOR), nothing of it goes to standard output, and the
confirm dialog "Download KERU" shows its whole offer with its question, broken into lines
within its width. Each box is photographed; the notes' control bytes show as \xNN there.

Exits 77 (skipped) when no X server can be started here.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sessions", "updatecheck")
FOLDER = os.path.join("CustomerSupportCenter", "MorvaneDownload")
VERSION_FILE = "LatestKERUInstaller.txt"
# What each result says; none of it may reach standard output on a desktop.
TEXTS = ["This version of KERU is up to date.", "The update information on the server could not be read.",
         "has downloaded and verified the new release", "Please shut down KERU and run the downloaded installer"]


class Check:
    def __init__(self, display, keru, shots):
        self.display, self.keru, self.shots = display, keru, shots
        self.problems = []
        self.count = 0
        self.frame = self.frame_window()

    def x(self, *command):
        return subprocess.run(command, env=dict(os.environ, DISPLAY=self.display), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=60).stdout

    def shown(self):
        return {int(k) for k in self.x("xdotool", "search", "--onlyvisible", "--name", "").split()}

    def name(self, window):
        return self.x("xdotool", "getwindowname", str(window)).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        info = self.x("xwininfo", "-id", str(window))
        values = [int(re.search(rf"{word}:\s+(-?\d+)", info)[1])
                  for word in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(values)

    def frame_window(self):
        """The program's frame: the largest named window shown."""
        named = [w for w in self.shown() if self.name(w)]
        return max(named, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])

    def owner(self, window):
        m = re.search(r"window id # (0x[0-9a-f]+)", self.x("xprop", "-id", str(window), "WM_TRANSIENT_FOR"))
        return int(m[1], 16) if m else None

    def shot(self, name):
        self.count += 1
        path = os.path.join(self.shots, f"{self.count:02d}-{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True, timeout=30)
        return path

    def new_window(self, before, title, what):
        """The window titled so that came up after before (a set of ids), once it is there."""
        found = fs.until(lambda: [w for w in self.shown() - before if self.name(w) == title])
        if not found:
            self.shot(re.sub(r"\W+", "-", what) + "-missing")
            self.problems.append(f"{what}: no window titled {title!r} came up")
            return None
        return found[0]

    def owned_box(self, before, what):
        """The message box of a result: owned by the frame, photographed, closed with Enter."""
        box = self.new_window(before, "kerugui", what)
        if box is None:
            return None
        owner = self.owner(box)
        if owner != self.frame:
            self.problems.append(f"{what}: the box is owned by {owner and hex(owner)}, not by the frame "
                                 f"{hex(self.frame)}")
        self.shot(re.sub(r"\W+", "-", what))
        self.enter(box)
        if fs.until(lambda: box in self.shown(), done=lambda shown: not shown):
            self.problems.append(f"{what}: Enter did not close the box")
        return box

    def enter(self, window):
        """Enter in the window as soon as it has the keyboard, as a quick user presses it: the
        program must not lose a key typed while it still shows the result of the check."""
        self.x("xdotool", "windowactivate", "--sync", str(window))
        fs.until(lambda: self.x("xdotool", "getwindowfocus").strip() == str(window))
        self.x("xdotool", "key", "Return")

    def choose_check(self):
        self.x("xdotool", "key", "--clearmodifiers", "alt+h")
        self.x("xdotool", "key", "--clearmodifiers", "u")

    def type_check(self):
        self.x("xdotool", "type", "--delay", "30", "check_updates")
        self.x("xdotool", "key", "Return")

    def confirm_dialog(self, before):
        """The offer's dialog, owned by the frame: its text broken into lines that stand inside it (two bands of ink
        at least above the check box, none at the dialog's right edge); then OK."""
        dialog = self.new_window(before, "Download KERU", "the confirm dialog")
        if dialog is None:
            return False
        if self.owner(dialog) != self.frame:
            self.problems.append(f"the confirm dialog is owned by {self.owner(dialog)}, not by the frame")
        path = self.shot("confirm-dialog")
        x, y, w, h = self.geometry(dialog)
        rows = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray",
                               "-threshold", "50%", "-depth", "8", "gray:-"],
                              check=True, stdout=subprocess.PIPE, timeout=30).stdout
        # The offer's text stands in the top half of the dialog, above the check box.
        top = h * 45 // 100
        inked = [any(rows[r * w + c] == 0 for c in range(4, w - 4)) for r in range(2, top)]
        bands = sum(1 for k in range(1, len(inked)) if inked[k] and not inked[k - 1]) + (1 if inked and inked[0] else 0)
        right = max((c for r in range(2, top) for c in range(w - 4) if rows[r * w + c] == 0), default=0)
        if bands < 2:
            self.problems.append(f"the confirm dialog's offer stands on {bands} line(s): its question does not show")
        if right >= w - 8:
            self.problems.append("the confirm dialog's offer runs into its right edge: it is cut")
        self.enter(dialog)
        return True


def publish(served, fixture):
    """The server's update folder as in the session fixture named (None: empty)."""
    folder = os.path.join(served, FOLDER)
    shutil.rmtree(folder, ignore_errors=True)
    if fixture:
        shutil.copytree(os.path.join(FIXTURES, fixture, FOLDER), folder)
    else:
        os.makedirs(folder)


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with tempfile.TemporaryDirectory(prefix="keru-update-server-") as served:
        publish(served, "current")
        address = run_session.serve(served)
        ini = [("Program", "Check_for_updates", "Off"), ("Update", "Address", f"{address}/{FOLDER}/")]
        with xsession.desktop(program, shots, "update_check", ini, {"KERU_TEST_LOOPBACK_HTTP": "1"}) as (
                display, root, keru):
            keru.run(f"open lens private . {xsession.SAMPLE} yes")
            check = Check(display, keru, shots)
            before = check.shown()
            check.choose_check()
            check.owned_box(before, "up to date from the Help menu")

            publish(served, None)
            before = check.shown()
            check.type_check()
            check.owned_box(before, "a server without update information, typed")

            publish(served, "control_notes")
            before = check.shown()
            check.choose_check()
            if check.confirm_dialog(before):
                notes = check.owned_box(before, "the release notes")
                check.owned_box(before | {notes}, "where the installer was saved")
            problems += check.problems
            keru.run("quit")
            fs.until(lambda: keru.process.poll() is not None)
            with keru.lock:
                output = "\n".join(keru.output)
            for text in TEXTS:
                if text in output:
                    problems.append(f"standard output has {text!r}: it belongs in a box")
    return fs.reported(problems, "the update check on a desktop", shots)


if __name__ == "__main__":
    sys.exit(main())
