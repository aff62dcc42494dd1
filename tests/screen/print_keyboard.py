#!/usr/bin/env python3
"""The keyboard after a print, on a desktop: a graphics window printed from its pop-up menu,
then a text window's print typed in the command line and refused (the print folder is open
to others' writing), its reason answered with Enter, three times over. After each print a
line typed at once runs, and Alt+W and Alt+F drop their menus down; after the prints no
window the program made for them stays on the server, shown or not (the print's cancel
dialog is destroyed when the print ends).

Usage: print_keyboard.py <kerugui> <folder for the screenshots>

Exits 77 (skipped) when no X server can start or a tool is missing.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import xsession  # noqa: E402

REFUSED = "is not a folder of the user's own"


def program_windows(desk):
    """The windows of the screen's own, shown or not, that no window manager or menu owns: a
    dialog left behind unmapped is one of them."""
    tree = fs.x_query(desk.display, "xwininfo", "-root", "-children")
    found = {}
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)): \(("[^"]*" "[^"]*")?\)\s+(\d+x\d+)',
                         tree, re.M):
        found[m[1]] = (m[2] or "", m[3] or "", m[4])
    return {k: v for k, v in found.items() if "kerugui" in v[1].lower()}


def drop_menu(desk, keys, what):
    desk.key(keys)
    if not desk.until(desk.popups):
        desk.shot("no-menu-" + re.sub(r"\W+", "-", what))
        desk.problems.append(f"{keys} after {what} dropped no menu down")
    desk.key("Escape Escape", 0.3)
    desk.until(lambda: not desk.popups())


def refused_text_print(desk, turn):
    """A text window's print typed and refused; Enter answers the reason's box."""
    before = set(fs.server_windows(desk.display))
    desk.log.new_text()
    desk.xdo("type", "--delay", "30", 'print_text_window 0, 0, ""')
    desk.key("Return", 0.3)
    # The refusal and its reason are said in the text window, or in a box that Enter answers.
    text = ""

    def said():
        nonlocal text
        text += desk.log.new_text()
        return "print job cannot be started" in text or desk.new_windows(before)
    desk.until(said)
    desk.shot(f"refused-print-{turn}")
    boxes = desk.new_windows(before)
    if boxes:
        desk.key("Return", 0.5)
        desk.until(lambda: not desk.new_windows(before))
    if REFUSED not in text:
        text += desk.log.wait(re.escape(REFUSED))
    if REFUSED not in text:
        desk.problems.append(f"print {turn}: the text window's print was not refused for the open print folder " +
                             ("(a window came: " + ", ".join(w["name"] for w in boxes) + ") " if boxes else "") +
                             " | ".join(l for l in text.splitlines() if l.strip())[:300])


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with xsession.desktop(program, shots, "print_keyboard") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes", "dialog_once = 3; draw",
                     "prt 6*7"):
            desk.run(line)
        desk.start()
        desk.baseline = set(fs.server_windows(display))
        # The command line has the keyboard, as after the start.
        desktop.typed_line(desk, "the start")
        windows_before = program_windows(desk)
        folder = os.path.join(root, "Documents", "keru-prints")
        for turn in (1, 2, 3):
            desk.printing()
            desktop.typed_line(desk, f"graphics print {turn}")
            os.chmod(folder, 0o777)
            refused_text_print(desk, turn)
            os.chmod(folder, 0o700)
            desktop.typed_line(desk, f"refused text print {turn}")
            drop_menu(desk, "alt+w", f"refused text print {turn}")
            drop_menu(desk, "alt+f", f"refused text print {turn}")
            # The symbolic link printing() plants goes before the next turn plants it again.
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
        # A window that stays is looked at once the program has had every chance to destroy it.
        left = desk.until(lambda: {k: v for k, v in program_windows(desk).items() if k not in windows_before},
                          done=lambda left: not left)
        desk.shot("after-the-prints")
        for window, (name, _, size) in left.items():
            desk.problems.append(f"a window made for a print stays after it: {window} \"{name}\" {size}")
        desk.run("quit")
        return fs.reported(desk.problems, "the keyboard after a print", shots)


if __name__ == "__main__":
    sys.exit(main())
