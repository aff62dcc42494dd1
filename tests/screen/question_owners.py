#!/usr/bin/env python3
"""A question's box is owned by the window that asked, on a desktop (an X server with openbox)
where the frame is maximized: the box is transient for that window (WM_TRANSIENT_FOR) and
stands over it (its centre inside it), the window stays in front through the question and has
the keyboard again after it.

- Lens > Sag and normal's run-time dialog: a command's name typed into its first field (the
  surface) is refused by a box above the dialog; after the box's OK the dialog has the
  keyboard, its field selected, and a surface typed then goes into the field and Enter runs
  the dialog's command with it (the sag and normal of that surface are printed), none of it
  reaching the command line;
- the editor, holding a file of the public folder: Ctrl+S asks whether the shipped file is to
  be replaced, in a box above the editor; after No the editor is in front with the keyboard;
- the editor, holding a file whose folder is gone: Ctrl+S fails, and the failure's box stands
  above the editor, named by the item the user chose (Save); after its OK the editor is in
  front with the keyboard.

Usage: question_owners.py <kerugui> <folder for the screenshots>

Exits 77 (skipped) when no X server can start or a tool is missing.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import run_session  # noqa: E402
import xsession  # noqa: E402

SHIPPED = "shipped_note.ccl"
COMMAND_NAME_REFUSED = "A command name cannot be entered in this field."


def active_name(desk):
    found = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=dict(os.environ, DISPLAY=desk.display),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60).stdout
    return found.strip()


def windows_named(desk, start, picked=lambda n: True):
    """The program's windows (not the window manager's frames) whose names begin so, by id."""
    return [(n, w) for n, w in fs.server_windows(desk.display).items()
            if w["name"] and w["name"].startswith(start) and w["parent"] is not None and picked(n)]


def transient_owner(desk, window):
    """The window a window is transient for (WM_TRANSIENT_FOR), by id, or None."""
    said = subprocess.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], env=dict(os.environ, DISPLAY=desk.display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", said)
    return int(m[1], 16) if m else None


def box_over(desk, before, owner, what):
    """The box a question put up: shown, the active window, transient for the window that
    asked (which stays shown) and standing over it: the box's centre inside the asking
    window. None when no box came."""
    boxes = desk.until(lambda: windows_named(desk, "", lambda n: n not in before))
    path, _ = desk.shot(re.sub(r"\W+", "-", what))
    if not boxes:
        desk.problems.append(f"{what}: no box")
        return None
    box, shown = boxes[0]
    owners = windows_named(desk, owner)
    if not owners:
        desk.problems.append(f"{what}: the window {owner!r} is gone while its box is shown")
    else:
        asking, asked = owners[0]
        if transient_owner(desk, box) != asking:
            found = transient_owner(desk, box)
            desk.problems.append(f"{what}: the box {shown['name']!r} is transient for {found and hex(found)}, not for "
                                 f"{owner!r} ({hex(asking)}) that asked")
        x, y, w, h = shown["rect"]
        if not fs.inside((x + w // 2, y + h // 2, 0, 0), asked["rect"]):
            desk.problems.append(f"{what}: the box stands {fs.rect_text(shown['rect'])}, not over {owner!r} "
                                 f"{fs.rect_text(asked['rect'])} that asked")
    active = desk.until(lambda: active_name(desk), done=lambda name: name == shown["name"])
    if active != shown["name"]:
        desk.problems.append(f"{what}: the box {shown['name']!r} has not the keyboard ({active!r} has)")
    return path


def keyboard_back(desk, owner, what):
    """After the box, the window that asked has the keyboard and stands in front of the frame."""
    active = desk.until(lambda: active_name(desk), done=lambda name: name.startswith(owner))
    desk.shot(re.sub(r"\W+", "-", what) + "-answered")
    if not active.startswith(owner):
        desk.problems.append(f"{what}: after the box {active!r} has the keyboard, not {owner!r}")


def run_time_dialog(desk):
    desk.key("alt+l g")
    if not desk.until(lambda: windows_named(desk, "Sag and normal")):
        desk.problems.append("Lens > Sag and normal shows no dialog")
        return
    desk.until(lambda: active_name(desk), done=lambda name: name == "Sag and normal")
    desk.log.new_text()
    before = set(fs.server_windows(desk.display))
    # The first field has the keyboard as the dialog opens: its text selected, typing replaces it.
    desk.xdo("type", "--delay", "30", "draw")
    desk.key("Return")
    if box_over(desk, before, "Sag and normal", "run-time dialog refuses a command name") is None:
        return
    desk.key("Return")
    desk.until(lambda: not desk.new_windows(before))
    keyboard_back(desk, "Sag and normal", "run-time dialog refuses a command name")
    text = desk.log.new_text()
    if COMMAND_NAME_REFUSED not in text:
        desk.problems.append("the run-time dialog's box did not say that a command name is refused")
    # The height typed now goes into the field; Enter commits it, Enter again is OK.
    desk.xdo("type", "--delay", "30", "2")
    desk.key("Return")
    desk.key("Return")
    text = desk.log.wait(r"Sag and normal of surface")
    desk.shot("run-time-dialog-ran")
    if not re.search(r"Sag and normal of surface 2\b", text):
        desk.problems.append("the surface typed after the refusal did not reach the dialog's field and run with it: " +
                             " | ".join(l for l in text.splitlines() if l.strip())[:300])


def editor_saves(desk, path, what, answer, before_save=lambda: None):
    """path loaded into the editor, typed into and saved by Ctrl+S (before_save done first),
    whose question the key answer answers."""
    desk.run(f"open name current . {path} no")
    desk.run("editor")
    if not desk.until(lambda: active_name(desk), done=lambda name: name.startswith("Editor")).startswith("Editor"):
        desk.problems.append(f"{what}: the editor does not have the keyboard")
        return
    desk.key("ctrl+End")
    desk.xdo("type", "--delay", "30", "// more")
    before_save()
    before = set(fs.server_windows(desk.display))
    desk.key("ctrl+s")
    if box_over(desk, before, "Editor", what) is None:
        return
    desk.key(answer)
    desk.until(lambda: not desk.new_windows(before))
    keyboard_back(desk, "Editor", what)


def prepare(program, root):
    """A public folder of the run's own, whose ccl folder holds a file of its own (a Yes by
    mistake replaces nothing of the build), and a file in a folder that will be gone."""
    run_session.public_folder(program, root)
    own_ccl = os.path.join(root, "public", "ccl")
    os.remove(own_ccl)
    os.makedirs(own_ccl)
    with open(os.path.join(own_ccl, SHIPPED), "w", encoding="utf-8") as f:
        f.write("// shipped\n")
    os.makedirs(os.path.join(root, "gone"))
    with open(os.path.join(root, "gone", "note.txt"), "w", encoding="utf-8") as f:
        f.write("// a note\n")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    entries = [("Program", "No_error_boxes", "Off"), ("Program", "Public_directory", "{root}/public")]
    with xsession.desktop(program, shots, "question_owners", entries,
                          prepare=lambda root: prepare(program, root)) as (display, root, keru):
        own_ccl = os.path.join(root, "public", "ccl")
        gone = os.path.join(root, "gone")
        desk = desktop.Desk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes", "dialog_once = 3; draw"):
            desk.run(line)
        desk.start()
        run_time_dialog(desk)
        editor_saves(desk, os.path.join(root, "public", "ccl", SHIPPED), "the editor saving a shipped file", "Escape")
        if "shipped" not in open(os.path.join(own_ccl, SHIPPED), encoding="utf-8").read():
            desk.problems.append("the shipped file was replaced after No")
        # Closed, its typed text dropped, before another file is loaded into it.
        before = set(fs.server_windows(display))
        desk.key("alt+F4")
        desk.until(lambda: desk.new_windows(before))
        desk.key("alt+n")
        desk.until(lambda: not windows_named(desk, "Editor"))
        editor_saves(desk, os.path.join(gone, "note.txt"), "the editor failing to save", "Return",
                     lambda: shutil.rmtree(gone))
        text = desk.log.whole(r"Error in Save")
        if not re.search(r"Error in Save: ", text):
            desk.problems.append("the failed save is not named by the item the user chose (Error in Save)")
        desk.key("alt+F4 alt+n", 1.0)
        desk.run("quit")
        return fs.reported(desk.problems, "a question's box owned by the window that asked", shots)


if __name__ == "__main__":
    sys.exit(main())
