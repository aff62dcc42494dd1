#!/usr/bin/env python3
"""Every item of the frame's menus, chosen on a real X server under a window manager (openbox)
and finished with Enter.

Usage: menu_walk.py <kerugui> <folder for the screenshots> [menu path...]

With menu paths (such as "Analysis/Transfer function") only those items are walked.

A newcomer opens a sample lens and chooses each item of the menu bar in turn, as the
program lists its menus itself (its `menus` report): every question the item asks and
every dialog or box it opens is answered with the Enter key, that is with what it offers,
and a sheet it leaves open is closed with the check mark (Ctrl+Enter). The walk fails when
an offered answer does not compile or is refused ("Error while compiling", "Not one of the
choices: ...", a value above or below its limit ...), when a question offers nothing that
Enter could take, and when an item leaves a question or a dialog open after Enter was
pressed a dozen times. What the program says is read from its output log (`stp olog On`),
where the `Output_echo` setting puts every question, answer and message.

A file chooser that offers no file (opening a lens, opening a text file) is closed with
Esc; a window that stays without holding anything up (the help viewer) is left open; the
walk says so. A switch item is chosen twice, so that the walk goes on as it started. The
File menu comes last, New lens after its other items, and Exit at the very end: its
question about the changed lens is answered with Enter too, and the program must end. Before
the File menu the lens sheet is opened on the sample and each choice of its Optimize button's
pop-up (the variables, operands, optimization-conditions and tolerance sheets) is taken with
the arrow keys and finished the same way.

The keys are pressed on the X server (xdotool), where the program's focus is: the program
is driven through its local socket only to choose the menu items and to ask where its
windows stand (its `placement` report, which the walk also waits for: it comes once the
item is done).

Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_session as fs  # noqa: E402
import xsession  # noqa: E402

# What the walk must never read in the log after an item: the offered answer did not do.
FAULTS = re.compile(r"Error while compiling|Not one of the choices|Unknown name:|ends too early|Syntax error at"
                    r"|cannot be used in an expression|The value must not be (above|below)|An integer is required"
                    r"|The text must not be longer")
# Enter presses an item may take before it counts as not finishing.
MOST_ENTERS = 12
# Choices whose dialog offers nothing Enter could take: a file to open.
FILE_CHOOSERS = ("File/Open lens...", "File/Edit text file...")


class Walk:
    def __init__(self, keru, root, display, shots):
        self.keru, self.root, self.display, self.shots = keru, root, display, shots
        self.log = xsession.Log(root)
        self.problems = []
        self.baseline = {}

    def send(self, line):
        """The line run as a typed one: the program's answer, "OK ..." or an error ("busy"
        while a question waits for its answer)."""
        # A program that ended (File/Exit with nothing to save) may close the socket before
        # or while the line goes out.
        answer = self.keru.exchange("EXECUTE", fs.run_request(line))
        return "hung up" if answer is None else answer

    def key(self, *names):
        subprocess.run(["xdotool", "key", *names], env=dict(os.environ, DISPLAY=self.display), check=True, timeout=30)

    def top_windows(self):
        """The shown top-level windows by X id: their names. Asked on every turn of an item,
        so of two programs in all, not of one per window."""
        shown = {f"0x{k:x}" for k in fs.viewable(self.display, 1)}
        tree = fs.x_query(self.display, "xwininfo", "-root", "-children")
        return {m[1]: m[2] or "" for m in re.finditer(r'^\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\))', tree, re.M)
                if m[1] in shown}

    def screenshot(self, name):
        """The screen as the item left it, for whoever reads a failure."""
        subprocess.run(["import", "-display", self.display, "-window", "root",
                        os.path.join(self.shots, re.sub(r"\W+", "_", name) + ".png")], check=True, timeout=30)

    until = staticmethod(fs.until)

    def exit_by_menu(self, name):
        """File > Exit, which must end the program."""
        self.choose("File/Exit")
        try:
            self.keru.process.wait(timeout=2 * fs.PATIENCE)
        except subprocess.TimeoutExpired:
            self.screenshot(f"{name}-exit")
            self.problems.append(f"{name}: File > Exit did not end the program")

    def new_windows(self):
        return {k: v for k, v in self.top_windows().items() if k not in self.baseline}

    def report_count(self):
        """The placement reports printed whole: each request is followed by a mark."""
        with self.keru.lock:
            return sum(1 for l in self.keru.output if l.startswith(fs.END_MARK_LINE))

    def command_window_caption(self):
        """The caption of the command window in the last placement report: the open sheet
        levels, current first; empty when none is open."""
        with self.keru.lock:
            lines = list(self.keru.output)
        last = max(k for k, l in enumerate(lines) if l.startswith("frame client at "))
        for line in lines[last:]:
            m = re.match(r'^window 3 "(.*)" at ', line)
            if m:
                return m[1]
        return ""

    def settle(self, what, most=MOST_ENTERS):
        """Enter (or the check mark, Ctrl+Enter, for an open sheet level) until the item's
        questions, dialogs and sheets are done: "done", "ended", "open: ..." or "left: ..."
        (windows that stay without holding anything up, such as the help viewer)."""
        enters = 0
        owed_mark = False
        asked = self.report_count()
        seen = asked
        shot = False
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            time.sleep(0.1)
            if self.keru.process.poll() is not None:
                return "ended"
            waiting = None
            if owed_mark or seen >= asked:
                # The report's mark comes after it, and a question that came up between the
                # two holds the mark back until it is answered.
                answer = self.send(fs.END_MARK if owed_mark else "\x1bplacement")
                if answer == "hung up":
                    return "ended"
                if not answer.startswith("OK"):
                    waiting = "a question"
                elif owed_mark:
                    owed_mark = False
                else:
                    asked += 1
                    owed_mark = not self.keru.mark()
            if waiting is None:
                # The report comes once the item is done, or it waits behind a window.
                windows = self.new_windows()
                until = time.monotonic() + (0.5 if windows else 3)
                while time.monotonic() < until and self.report_count() < asked:
                    time.sleep(0.1)
                seen = self.report_count()
                windows = self.new_windows()
                if seen >= asked:
                    caption = self.command_window_caption()
                    if caption:
                        waiting, key = "the sheet " + caption, "ctrl+Return"
                    elif windows:
                        waiting, key = ", ".join(windows.values()), "Return"
                        if enters >= 2:
                            return "left: " + waiting
                    else:
                        return "done"
                elif windows:
                    waiting, key = ", ".join(windows.values()), "Return"
                else:
                    continue  # still working
            else:
                key = "Return"
            if enters == most:
                return "open: " + waiting
            if not shot:
                self.screenshot(what)
                shot = True
            self.key(key)
            enters += 1
        return "open: still working after two minutes"

    def choose(self, path):
        started = time.monotonic()
        self.log.new_text()
        answer = self.send("\x1bmenu " + path)
        if not answer.startswith("OK"):
            self.problems.append(f"{path}: the menu item could not be chosen ({answer})")
            return
        result = self.settle(path, 2 if path in FILE_CHOOSERS else MOST_ENTERS)
        with self.keru.lock:
            refused = any(l == "no enabled menu item " + path for l in self.keru.output)
        if refused:
            self.problems.append(f"{path}: the item is greyed or gone when its turn comes")
            print(f"{path}: not chosen")
            return
        if path in FILE_CHOOSERS and result.startswith(("open", "left")):
            print(f"{path}: the file chooser offers no file; closed with Esc")
            self.key("Escape")
            result = self.settle(path + " after Esc")
        if path == "File/New text file" and result.startswith("left"):
            # The new text, empty, is closed again as a user would, from the editor's File menu.
            self.send("editor_save_close")
            result = self.settle(path + " closed")
        if result.startswith("left"):
            self.baseline.update(self.new_windows())
        self.judge(path, result, started, ends=path == "File/Exit")

    def judge(self, path, result, started, ends=False):
        """What an item's exchange says of it: faults the log shows, a window still open after
        every press of Enter (closed with Esc, so that the next item starts afresh), a program
        that ended where it should not. True while the program runs."""
        text = self.log.new_text()
        faults = [l for l in text.splitlines() if FAULTS.search(l)]
        if faults:
            self.problems.append(f"{path}: the offered answers do not do: {' / '.join(faults)}\n    the exchange: "
                                 + " | ".join(l for l in text.splitlines() if l.strip())[:1500])
        if result.startswith("open"):
            self.problems.append(f"{path}: still {result[6:]} after {MOST_ENTERS} presses of Enter")
            for _ in range(4):
                self.key("Escape")
                time.sleep(0.3)
            self.settle(path + " after Esc")
        elif result == "ended" and not ends:
            self.problems.append(f"{path}: the program ended")
        print(f"{path}: {result} ({time.monotonic() - started:.1f} s)")
        return result != "ended"


# The lens sheet's Optimize button on the sheet's first heading line, and the choices of its
# pop-up in their order (a greyed one is passed over by the arrow keys).
OPTIMIZATION_BUTTON = "Optimize"
OPTIMIZATION_CHOICES = ("Variables", "Operands", "Optimization conditions", "Surface tolerances",
                        "Element tolerances")


def heading_column(walk, word):
    """The column (from 1) where word stands in the shown sheet's first heading line, None
    when the placement report does not show it."""
    start = len(walk.keru.output)
    walk.send("\x1bplacement areas")
    deadline = time.monotonic() + fs.PATIENCE
    while time.monotonic() < deadline:
        with walk.keru.lock:
            rows = [l for l in walk.keru.output[start:] if "System |" in l and word in l]
        if rows:
            text = rows[0].split(":", 1)[1]
            return text.index(word)
        time.sleep(0.1)
    return None


def walk_optimization_popup(walk):
    """Each choice of the lens sheet's optimization pop-up, on the sample lens: the sheet is
    opened, the Optimize button clicked (made current, then pressed), the choice taken with the
    arrow keys and Enter, and what it opens finished with Enter and the check mark as every
    menu item is."""
    for k, choice in enumerate(OPTIMIZATION_CHOICES, start=1):
        path = "Lens sheet/" + OPTIMIZATION_BUTTON + "/" + choice
        started = time.monotonic()
        walk.log.new_text()
        walk.send("new_lens 0")
        column = None
        deadline = time.monotonic() + 2 * fs.PATIENCE
        while column is None and time.monotonic() < deadline:
            column = heading_column(walk, OPTIMIZATION_BUTTON)
        if column is None:
            walk.problems.append(f"{path}: the lens sheet shows no {OPTIMIZATION_BUTTON} button")
            walk.settle(path + " after the sheet")
            return
        before = walk.top_windows()
        walk.send(f"\x1bclick heading 1 {column + 1}")
        walk.send(f"\x1bclick heading 1 {column + 1}")
        deadline = time.monotonic() + fs.PATIENCE
        while time.monotonic() < deadline and walk.top_windows().keys() <= before.keys():
            time.sleep(0.1)
        walk.key(*["Down"] * k)
        walk.screenshot(f"optimization_popup_{k}")
        walk.key("Return")
        if not walk.judge(path, walk.settle(path), started):
            return


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.desktop(program, shots, "menu_walk") as (display, root, keru):
        walk = Walk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes"):
            keru.run(line)
        start = len(keru.output)
        keru.run("\x1bmenus")
        keru.run(fs.END_MARK)
        deadline = time.monotonic() + fs.PATIENCE
        while time.monotonic() < deadline and not any(l.startswith(fs.END_MARK_LINE) for l in keru.output[start:]):
            time.sleep(0.1)
        items = [l[5:] for l in keru.output[start:] if l.startswith("menu ")]
        walk.baseline = walk.top_windows()
        grey = [i[:-7] for i in items if i.endswith(" (grey)")]
        switches = [i[:-9] for i in items if i.endswith(" (switch)")]
        chosen = [i[:-9] if i.endswith(" (switch)") else i for i in items if not i.endswith(" (grey)")]
        if len(chosen) < 30:
            problems.append(f"the menus list only {len(chosen)} items that can be chosen: {items}")
        # The sample lens stays open for the items that work on it; the File menu's items
        # come last, its recent lenses first (a save under another name renames their
        # slots), New lens after the others, Exit at the very end.
        recent = [i for i in chosen if re.match(r"File/\d+ ", i)]
        order = ([i for i in chosen if not i.startswith("File/")] + recent +
                 [i for i in chosen if i.startswith("File/") and i not in ["File/New lens", "File/Exit"] + recent] +
                 [i for i in chosen if i == "File/New lens"])
        only = sys.argv[3:]
        if only:
            order = [i for i in only if i in chosen and i != "File/Exit"]
            problems += [f"{i}: no such item that can be chosen" for i in only if i not in chosen]
        for n, path in enumerate(order):
            # The lens sheet's optimization pop-up is walked on the sample lens, before the
            # File menu's items change it.
            if path.startswith("File/") and (n == 0 or not order[n - 1].startswith("File/")):
                walk_optimization_popup(walk)
            walk.choose(path)
            # A switch is flipped back, so that the walk goes on as it started (the echo it
            # reads among them).
            if path in switches:
                walk.choose(path)
        if "File/Exit" in chosen and (not only or "File/Exit" in only):
            walk.choose("File/Exit")
            try:
                keru.process.wait(timeout=2 * fs.PATIENCE)
            except subprocess.TimeoutExpired:
                problems.append("File/Exit: the program still runs after its questions had their Enter")
        for g in grey:
            print(f"{g}: grey, not chosen")
        problems += walk.problems
    return fs.reported(problems, "menu items a newcomer cannot finish with Enter", shots)


if __name__ == "__main__":
    sys.exit(main())
