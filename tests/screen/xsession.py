"""What the screen tests that use the program on a desktop share: an X server with a window
manager (openbox), a private folder holding a sample lens, the program run there with its
local socket and its output log, and the screen's own windows as the X server lists them."""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sessions"))
import first_session as fs  # noqa: E402
import run_session  # noqa: E402

SAMPLE = "cooke_triplet.len"
TOOLS = ("import", "convert", "xwininfo", "xdotool", "xprop", "xev")


class Log:
    """The program's output log (`stp olog On`), where the `Output_echo` setting puts every
    question, answer and message, read on from where it was read last."""

    def __init__(self, root):
        self.path = os.path.join(root, "private", "kelog.txt")
        self.seen = 0

    def new_text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.seen)
                text = f.read()
                self.seen = f.tell()
        except OSError:
            return ""
        return text

    def wait(self, pattern, seconds=fs.PATIENCE):
        """The log's new text once it holds the pattern (or after the time)."""
        text = ""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            text += self.new_text()
            if re.search(pattern, text, re.M):
                return text
            time.sleep(0.1)
        return text

    def whole(self, pattern, seconds=fs.PATIENCE):
        """The whole log once it holds the pattern (or after the time), where what was read
        on may hold it already."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                with open(self.path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            if re.search(pattern, text, re.M) or time.monotonic() > deadline:
                return text
            time.sleep(0.1)


def shown_children(display, known=None):
    """The screen's own windows that are shown, by X id: (name, what xwininfo says of it).
    What it says of a window comes from known when it is there, and is kept there; a window
    that closed before it was asked about is left out."""
    known = {} if known is None else known
    tree = fs.x_query(display, "xwininfo", "-root", "-children")
    visible = fs.viewable(display, 1)
    shown = {}
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\))', tree, re.M):
        if int(m[1], 16) in visible:
            if m[1] not in known:
                info = subprocess.run(["xwininfo", "-display", display, "-id", m[1]], stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True, timeout=60)
                if info.returncode != 0:
                    continue
                known[m[1]] = info.stdout
            shown[m[1]] = (m[2] or "", known[m[1]])
    return shown


def screen_tools(shots):
    """Skips when a tool the screen tests work with is missing; makes the screenshots' folder."""
    for tool in TOOLS:
        if not shutil.which(tool):
            fs.skip(f"{tool} is not installed (scripts/install-deps brings it)")
    os.makedirs(shots, exist_ok=True)


@contextlib.contextmanager
def echoed_folder(program, shots, name, ini_entries=()):
    """A private folder of the program's own for its starts on a desktop, once the tools are
    there: (root, environment), the settings given and `Output_echo` on, so that the output
    log echoes every question, answer and message."""
    screen_tools(shots)
    with run_session.run_folder(f"keru-{name}-") as root:
        yield root, desktop_environment(program, root, [("Program", "Output_echo", "On")] + list(ini_entries))


def desktop_environment(program, root, ini_entries):
    """The program's environment in the private folder root with the settings (section, key,
    value) given, its boxes shown and waiting for their keys as every other window does."""
    session = run_session.Session()
    session.ini_entries = list(ini_entries)
    environment = fs.private_environment(program, root, session)
    environment.pop("KERU_BOX_ANSWERS", None)
    return environment


@contextlib.contextmanager
def on_screen(command, root, environment, shots, name, size=fs.SCREEN, starter=fs.Program):
    """Xvfb of the size (width, height) with openbox, and the command started there in root by
    starter: (display, program). What the program printed and its log stay in shots as
    <name>.txt and <name>_log.txt; a program still running at the end is killed."""
    server, display = fs.start_xvfb(size)
    manager = None
    try:
        manager = fs.start_window_manager(display)
        keru = starter(command, root, dict(environment, DISPLAY=display, QT_QPA_PLATFORM="xcb"))
        log = Log(root)
        try:
            yield display, keru
        finally:
            if keru.process.poll() is None:
                keru.process.kill()
                keru.process.wait()
            with open(os.path.join(shots, name + ".txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(keru.output) + "\n")
            if os.path.exists(log.path):
                shutil.copy(log.path, os.path.join(shots, name + "_log.txt"))
    finally:
        if manager:
            fs.stop(manager)
        fs.stop(server)


@contextlib.contextmanager
def desktop(program, shots, name, ini_entries=(), environment_entries=None, prepare=None):
    """Xvfb with openbox, and the program in a private folder of its own holding the sample
    lens, its boxes shown and waiting for their keys as every other window does: (display,
    root, program). Settings (section, key, value) and environment variables given are the
    run's too; prepare, given, fills the run folder before the program starts. What the
    program printed and its log stay in shots as <name>.txt and <name>_log.txt. Skips when a
    tool is missing."""
    with echoed_folder(program, shots, name, ini_entries) as (root, environment):
        environment.update(environment_entries or {})
        if prepare:
            prepare(root)
        with on_screen([program, "-S", "dde_server On"], root, environment, shots, name) as (display, keru):
            shutil.copy(os.path.join(os.path.dirname(program), "public", "len", SAMPLE),
                        os.path.join(root, "private", SAMPLE))
            yield display, root, keru
