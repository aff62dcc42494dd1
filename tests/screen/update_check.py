#!/usr/bin/env python3
r"""The update check on a desktop, against an update server on 127.0.0.1.

Usage: update_check.py <kerugui> <folder for the screenshots>

Help > Check for updates and a typed check_updates, with the server's latest release the
running one, with a server that has no update information (not found), and with a newer
release whose notes hold a terminal's control sequences and characters that turn the text
about: every result is a message box that the frame owns (its WM_TRANSIENT_FOR), nothing of
it goes to standard output, and the confirm dialog "Download KERU" shows its whole offer
with its question, broken into lines within its width. Each box is photographed; the notes
must show their control bytes and those characters as \xNN: their box is the very box of
the same notes written with those \xNN in plain text.

The newer release's installer is 3 MB, sent at 300 KB/s: the offer is accepted with Enter
as soon as the dialog has the keyboard, and once more with a click on OK, and neither brings
up the question whether to cancel the download; the installer downloaded before stays while
the new one comes and goes once it is saved. The test's server holds the installer's last
piece back until the test has looked, so that a loaded machine looks while the download runs.

The version file sent a byte a second: a dialog owned by the frame says that the check runs
(photographed), a line typed meanwhile is refused whole or kept whole, never in part, and Esc
ends the check: the dialog goes, the program hangs up on the server, and the line typed next
runs whole (the box of a check that ended at the server's deadline would take its keys).

The test waits for events (a window shown or gone, a line in the log, the server's sending),
never for a time: what must not come is looked for once what would come before it has.

Exits 77 (skipped) when no X server can be started here.
"""
import hashlib
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import xsession  # noqa: E402
import run_session  # noqa: E402  (on the path xsession gives)

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sessions", "updatecheck")
FOLDER = os.path.join("CustomerSupportCenter", "MorvaneDownload")
VERSION_FILE = "LatestKERUInstaller.txt"
INSTALLER = "KeruSetupInstaller.run"
# An installer of a realistic size at the rate of a slow line: ten seconds.
INSTALLER_BYTES = 3 * 1024 * 1024
RATE = 300 * 1024
UPDATES = os.path.join("config", run_session.MAKER_FOLDER, "Updates")
OLD_INSTALLER = "KeruOldInstaller.run"
# What each result says; none of it may reach standard output on a desktop.
TEXTS = ["This version of KERU is up to date.", "The update information on the server could not be read.",
         "has downloaded and verified the new release", "Please shut down KERU and run the downloaded installer"]
CANCEL_QUESTION = "KERU download is not complete. Are you sure you want to cancel download?"


class Sending:
    """The test's server sending one file: whether all but its last piece has gone (the piece
    waits until the test releases it, or goes at once), and whether the program hung up."""

    def __init__(self, hold):
        self.held = threading.Event()
        self.release = threading.Event()
        self.hung_up = threading.Event()
        if not hold:
            self.release.set()


class WatchedHandler(run_session.QuietHandler):
    """Sends as run_session's server does (at the rate given); a file watched (name: Sending)
    tells how its sending goes."""

    def __init__(self, *args, watched=None, **kwargs):
        self.watched = watched
        super().__init__(*args, **kwargs)

    def copyfile(self, source, outputfile):
        name = posixpath.basename(urllib.parse.urlsplit(self.path).path)
        sending = self.watched.get(name)
        if sending is None:
            return super().copyfile(source, outputfile)
        data = source.read()
        rate = self.rates.get(name) or len(data)
        piece = max(1, rate // 10)
        last = max(0, len(data) - piece)
        try:
            for start in range(0, last, piece):
                chunk = data[start:min(start + piece, last)]
                outputfile.write(chunk)
                outputfile.flush()
                time.sleep(len(chunk) / rate)
            sending.held.set()
            sending.release.wait(fs.PATIENCE)
            outputfile.write(data[last:])
            outputfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            sending.hung_up.set()


class Check:
    def __init__(self, display, keru, shots):
        self.display, self.keru, self.shots = display, keru, shots
        self.problems = []
        self.count = 0
        self.photographed = None  # the last box's screenshot and place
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
        self.photographed = (self.shot(re.sub(r"\W+", "-", what)), self.geometry(box))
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

    def confirm_dialog(self, before, accept="enter"):
        """The offer's dialog, owned by the frame: its text broken into lines that stand inside it (two bands of ink
        at least above the check box, none at the dialog's right edge); then OK, pressed with Enter or clicked."""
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
        if accept == "enter":
            self.enter(dialog)
        else:
            self.click_ok(dialog)
        return True

    def click_ok(self, dialog):
        """A click on the confirm dialog's OK button: left of the two buttons at its foot (67-117 of its 244
        dialog units across, 60-74 of 80 down)."""
        x, y, w, h = self.geometry(dialog)
        self.x("xdotool", "mousemove", "--sync", str(x + w * 92 // 244), str(y + h * 67 // 80))
        self.x("xdotool", "click", "1")

    def download(self, before, accept, root, log, sending):
        """The offer accepted (with Enter, or a click): the 3 MB installer comes in ten seconds with no question
        whether to cancel it, the installer downloaded before stays until it is whole, then the notes and where the
        installer was saved are shown in the frame's boxes. Any box that comes first is photographed. The server
        holds the installer's last piece (sending) until the download dialog and the folder have been looked at."""
        updates = os.path.join(root, UPDATES)
        os.makedirs(updates, mode=0o700, exist_ok=True)
        with open(os.path.join(updates, OLD_INSTALLER), "w") as f:
            f.write("an installer downloaded before\n")
        try:
            if not self.confirm_dialog(before, accept):
                return None
            downloading = fs.until(lambda: [w for w in self.shown() - before if "Downloaded" in self.name(w)])
            if not downloading:
                self.problems.append(f"accepted by {accept}: no download dialog came up")
            # A question would come at the start; by the last piece the program has taken the rest.
            if not sending.held.wait(fs.PATIENCE):
                self.problems.append(f"accepted by {accept}: the installer's download did not reach its last piece")
            box = [w for w in self.shown() - before if self.name(w) == "kerugui"]
            if box:
                self.shot(f"question-after-{accept}")
                self.problems.append(f"accepted by {accept}: a box came up while the installer downloads: "
                                     f"{log.wait(re.escape(CANCEL_QUESTION))[-200:]!r}")
                self.enter(box[0])
                return None
            if OLD_INSTALLER not in os.listdir(updates):
                self.problems.append(f"accepted by {accept}: the installer downloaded before went before the new one "
                                     f"came")
        finally:
            sending.release.set()
        notes = self.owned_box(before, f"the release notes, accepted by {accept}")
        notes_shot = self.photographed
        self.owned_box(before | {notes}, f"where the installer was saved, accepted by {accept}")
        if sorted(os.listdir(updates)) != [INSTALLER]:
            self.problems.append(f"accepted by {accept}: the installer folder holds {sorted(os.listdir(updates))}, "
                                 f"not the new installer alone")
        return notes_shot

    def busy_check(self, before, log, sending):
        """The version file comes a byte a second (sending): the checking dialog, owned by the frame, shows; a line
        typed meanwhile is refused or kept whole, and Esc ends the check: the dialog goes, the program hangs up on
        the server, and no box of a server it could not reach (as at its deadline) takes the next line's keys."""
        self.type_check()
        dialog = self.new_window(before, "Check for Updates", "the dialog of a check that runs")
        if dialog is None:
            return
        if self.owner(dialog) != self.frame:
            self.problems.append(f"the dialog of a check that runs is owned by {self.owner(dialog)}, not by the frame")
        self.shot("check-running")
        log.new_text()
        self.x("xdotool", "type", "--delay", "30", 'printf "typed %d\\n", 777')
        self.x("xdotool", "key", "Return")
        self.x("xdotool", "key", "Escape")
        if not fs.until(lambda: dialog not in self.shown() and sending.hung_up.is_set()):
            self.shot("check-running-after-Esc")
            self.problems.append("Esc did not end the check: " + ("the dialog stays" if dialog in self.shown() else
                                                                  "the program did not hang up on the server"))
        # Ended at the server's deadline, the check would put up its box, which takes the keys typed now.
        self.x("xdotool", "type", "--delay", "30", 'printf "after the check\\n"')
        self.x("xdotool", "key", "Return")
        text = log.wait("^after the check$")
        if not re.search(r"^after the check$", text, re.M):
            self.shot("after-the-check")
            self.problems.append(f"the line typed after the check did not run whole (a box of a check that ended "
                                 f"at the server's deadline takes its keys): {text[-300:]!r}")
        # Kept whole, the typed line runs once the check has ended; refused, nothing of it does.
        runs = re.findall(r"^typed 777$", text, re.M)
        joined = [line for line in text.splitlines() if "777" in line and line != "typed 777"
                  and not line.endswith('printf "typed %d\\n", 777')]
        if len(runs) > 1 or joined:
            self.problems.append(f"a line typed while the check ran was kept in part: {text[-400:]!r}")


def publish(served, fixture):
    """The server's update folder as in the session fixture named (None: empty)."""
    folder = os.path.join(served, FOLDER)
    shutil.rmtree(folder, ignore_errors=True)
    if fixture:
        shutil.copytree(os.path.join(FIXTURES, fixture, FOLDER), folder)
    else:
        os.makedirs(folder)


def publish_large(served):
    """The control_notes release with an installer of INSTALLER_BYTES, its checksum in the version file."""
    publish(served, "control_notes")
    folder = os.path.join(served, FOLDER)
    installer = bytes((k * 7 + k // 251) & 0xFF for k in range(INSTALLER_BYTES))
    with open(os.path.join(folder, INSTALLER), "wb") as f:
        f.write(installer)
    version = os.path.join(folder, VERSION_FILE)
    with open(version, "rb") as f:
        text = f.read()
    words = text.split(b" ", 5)
    words[4] = hashlib.sha256(installer).hexdigest().encode()
    with open(version, "wb") as f:
        f.write(b" ".join(words))


def same_pixels(first, second):
    """Whether two boxes photographed (screenshot path, geometry) look alike to the pixel."""
    def pixels(shot):
        path, (x, y, w, h) = shot
        return (w, h), subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                                       "rgb:-"], check=True, stdout=subprocess.PIPE, timeout=30).stdout
    return pixels(first) == pixels(second)


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with tempfile.TemporaryDirectory(prefix="keru-update-server-") as served:
        publish(served, "current")
        rates, watched = {}, {}
        address = run_session.serve(served, rates, WatchedHandler, watched=watched)
        ini = [("Program", "Check_for_updates", "Off"), ("Update", "Address", f"{address}/{FOLDER}/")]
        with xsession.desktop(program, shots, "update_check", ini, {"KERU_TEST_LOOPBACK_HTTP": "1"}) as (
                display, root, keru):
            log = xsession.Log(root)
            keru.run("stp olog On")
            keru.run(f"open lens private . {xsession.SAMPLE} yes")
            check = Check(display, keru, shots)
            before = check.shown()
            check.choose_check()
            check.owned_box(before, "up to date from the Help menu")

            publish(served, None)
            before = check.shown()
            check.type_check()
            check.owned_box(before, "a server without update information, typed")

            publish_large(served)
            rates[INSTALLER] = RATE
            watched[INSTALLER] = Sending(hold=True)
            before = check.shown()
            check.choose_check()
            notes = check.download(before, "enter", root, log, watched[INSTALLER])
            del watched[INSTALLER]

            # The same notes written with their bytes as \xNN in plain text: the box must look the same.
            publish(served, "control_notes_shown")
            before = check.shown()
            check.choose_check()
            if check.confirm_dialog(before):
                shown = check.owned_box(before, "the release notes written as shown")
                written = check.photographed
                check.owned_box(before | {shown}, "where the installer of the notes written as shown was saved")
                if notes and not same_pixels(notes, written):
                    problems.append("the release notes' control bytes and the characters that turn the text about are "
                                    "not shown as \\xNN: their box differs from the box of the notes written so")

            publish_large(served)
            watched[INSTALLER] = Sending(hold=True)
            before = check.shown()
            check.type_check()
            check.download(before, "click", root, log, watched[INSTALLER])

            rates[VERSION_FILE] = 1
            watched[VERSION_FILE] = Sending(hold=False)
            before = check.shown()
            check.busy_check(before, log, watched[VERSION_FILE])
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
