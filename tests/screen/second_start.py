#!/usr/bin/env python3
"""The workbench started again in the settings folder its first start left, on a desktop: a
real X server with a window manager (openbox), used with the keyboard and the mouse.

Usage: second_start.py <kerugui> <folder for the screenshots>

The first start opens the sample lens, saves it under a second name, makes two folders the
current lens and text folders and ends with the tip of the day shown. The second start, on
the settings the first one wrote:

- the tip's "Show tips at start" box shows the switch, checked while it is on and clear
  while it is off, and closing the tip leaves the switch as it was;
- the File menu lists the two recent lenses, newest first, and each opens from there;
- with a lens-sheet cell current, a command typed after a click into the command line (which
  offers the cell's value) runs as typed and changes no value of the lens;
- the current lens and text folders are the ones the first start set;
- Lens > Sag and normal's dialog stays above the frame after a click on the frame, and
  comes forward when the item is chosen again;
- the graphics background switched off turns the shown drawing's background black at once.

Then two starts with neither a lens nor a start-up command named, each on the settings the
start before wrote: the tip shows by itself while the switch is on, its box checked; closed
as it is, the switch stays on; its box cleared and closed, the switch is off for the next
start.

Last, three starts whose command line is refused (an ini file that does not exist, -S
without its command, an option the program does not know): each shows the refusal and the
usage in a message box on the screen, which Enter closes, and ends with exit code 2 without
a window of its own besides the box.

Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import run_session  # noqa: E402
import xsession  # noqa: E402

SECOND = "second.len"


def menu_paths(desk):
    """The frame's menu items as the program lists them ("File/1 ..." and so on)."""
    with desk.keru.lock:
        start = len(desk.keru.output)
    desk.run("\x1bmenus")
    desk.run(fs.END_MARK)
    lines = desk.until(lambda: [l for l in desk.keru.output[start:]],
                       done=lambda lines: any(l.startswith(fs.END_MARK_LINE) for l in lines))
    return [l[5:] for l in lines if l.startswith("menu ")]


def tip_shown(desk):
    """The tip window's client rectangle on the screen now; None while it does not show."""
    found = [w for w in fs.server_windows(desk.display).values()
             if w["name"] == "Tip of the Day" and w["parent"] is not None]
    return found[0]["rect"] if found else None


def tip_window(desk):
    """The tip window's client rectangle on the screen, once it shows; None when it does not."""
    return desk.until(lambda: tip_shown(desk))


def tip_closed(desk):
    """True once no tip window shows, within a while; False when one still does."""
    return desk.until(lambda: tip_shown(desk) is None, seconds=10)


def box_ink(desk, name):
    """How many dark pixels the tip's check box shows: its check mark's, none when clear;
    None while no tip window shows, or its box is not painted yet (a loaded machine maps the
    window some time before it paints it, and the bare grey then would read as a clear
    box). The box stands at the tip window's lower left, its face white."""
    rect = tip_window(desk)
    path, _ = desk.shot(name)
    if rect is None:
        return None
    x, y, w, h = rect
    pixels = desk.crop(path, (x + 8, y + h - 46, 20, 20))
    colours = [pixels[k:k + 3] for k in range(0, len(pixels), 3)]
    if not any(min(c) > 230 for c in colours):
        return None
    return sum(1 for c in colours if max(c) < 70)


def box_shown(desk, name, checked):
    """The tip's box once it shows checked as wanted, else as it shows after a while (None
    when never painted): what a user sees once the click or the start has been taken."""
    return desk.until(lambda: box_ink(desk, name), done=lambda n: n is not None and (n > 8) == checked)


def switch_shown(desk, line):
    """The switch as the program shows it after the line (`shp stip2`): "On" or "Off"."""
    desk.run(line)
    text = desk.log.wait(r"stip2 = (On|Off)")
    m = re.findall(r"stip2 = (On|Off)", text)
    return m[-1] if m else None


def tip_box_follows_switch(desk):
    """Each state of the switch, the box shows it, and closing the tip keeps it."""
    for state, checked in (("On", True), ("Off", False), ("On", True)):
        desk.run(f"stp stip2 {state.lower()}")
        desk.run("tip")
        ink = box_shown(desk, f"tip-{state.lower()}", checked)
        if ink is None:
            desk.problems.append("the tip command shows no window titled 'Tip of the Day', or never paints it")
            return
        if (ink > 8) != checked:
            desk.problems.append(f"with the switch {state} the tip's box shows {'checked' if ink > 8 else 'clear'} "
                                 f"({ink} dark pixels)")
        desk.key("Escape")
        if not tip_closed(desk):
            desk.problems.append(f"with the switch {state} Esc does not close the tip")
        shown = switch_shown(desk, "shp stip2")
        if shown != state:
            desk.problems.append(f"the tip opened and closed with the switch {state} left it {shown}")


def recent_lenses(desk, first, second):
    """The File menu lists the first start's two lenses, newest first; each opens from there."""
    items = [i for i in menu_paths(desk) if re.match(r"File/\d ", i)]
    wanted = [f"File/1 {second}", f"File/2 {first}"]
    if items[:2] != wanted:
        desk.problems.append(f"the File menu lists the recent lenses {items}, not {wanted}")
    desk.key("alt+f")
    desk.shot("file-menu")
    desk.key("Escape")
    for key, path in (("2", first), ("2", second)):
        desk.key(f"alt+f {key}")
        text = desk.log.wait(r"Lens opened from .*\.len")
        if f"Lens opened from {path}." not in text:
            desk.problems.append(f"File > {key} did not open {path}: {text.strip()[-200:]}")
    desk.shot("recent-opened")


def folders_kept(desk, lenses, texts):
    """The folders the first start made current are current again."""
    desk.run('printf "folders %s|%s\\n", str_pref(cdir), str_pref(ctex)')
    text = desk.log.wait(r"^folders .*\|.*")
    m = re.findall(r"^folders (.*)\|(.*)$", text, re.M)
    if not m or m[-1] != (lenses, texts):
        desk.problems.append(f"the current lens and text folders are not {lenses} and {texts} again: {m}")


def lens_sheet(desk):
    """The lens sheet as shown: its area and its rows' texts."""
    area = desk.until(lambda: fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3))
    return area, [t for _, t in (area or {"rows": []})["rows"]]


def typed_line_over_cell(desk):
    """With a lens-sheet cell current the command line offers its value; a click into the
    command line puts the caret at the offer's end, and a command typed there runs as typed
    and changes no value of the lens."""
    desk.key("alt+l l")
    area, before = lens_sheet(desk)
    rows = [(y, t) for y, t in (area or {"rows": []})["rows"] if "Entrance beam radius" in t]
    if not rows:
        desk.problems.append("Lens > Lens spreadsheet shows no row with the entrance beam radius")
        return
    y, text = rows[0]
    ax, ay, _, _ = area["rect"]
    cw, ch = area["cell"]
    column = text.index("Entrance beam radius") + 26
    desk.click(ax + int(area["margin"]) + column * cw + cw // 2, ay + y + ch // 2)
    windows, _, _ = desk.report()
    x, top, _, _ = windows[3]["rect"]
    # The offer comes a moment after the cursor reached the cell.
    time.sleep(0.5)
    desk.click(x + 200, top + 40)
    desk.shot("cell-offer-clicked")
    desk.log.new_text()
    desk.xdo("type", "--delay", "40", "draw_lens 5")
    desk.key("Return")
    log = desk.log.wait(r"^>> draw_lens 5$")
    desk.shot("cell-command-typed")
    _, after = lens_sheet(desk)
    if not re.search(r"^>> draw_lens 5$", log, re.M) or re.search(r"[Ee]rror", log):
        desk.problems.append(f"draw_lens 5 typed after a click into the cell's offer did not run as typed: {log}")
    changed = [(a, b) for a, b in zip(before, after) if a != b]
    if changed or len(before) != len(after):
        desk.problems.append(f"a command typed with a cell current changed the lens: {changed[:3]}")
    desk.key("ctrl+Return")


def dialog_above_frame(desk):
    """Sag and normal's dialog, a click on the frame, and the item chosen again."""
    def dialogs():
        return [(n, w) for n, w in fs.server_windows(desk.display).items()
                if w["name"] == "Sag and normal" and w["parent"] is not None]
    desk.key("alt+l g")
    shown = desk.until(dialogs)
    if not shown:
        desk.problems.append("Lens > Sag and normal shows no dialog")
        return
    number, dialog = shown[0]
    before, _ = desk.shot("sag-open")
    windows, client, _ = desk.report()
    # The frame's empty client, right of text window 1 and below the drawing.
    desk.click(client[0] + client[2] - 200, client[1] + client[3] - 150)
    after, _ = desk.shot("sag-frame-clicked")
    # The same dialog shows where it stood; only its fields' caret may blink meanwhile.
    old, new = desk.crop(before, dialog["rect"]), desk.crop(after, dialog["rect"])
    changed = sum(1 for k in range(0, len(old), 3) if old[k:k + 3] != new[k:k + 3])
    if changed > len(old) // 3 // 50:
        desk.problems.append(f"a click on the frame put the Sag and normal dialog behind it ({changed} pixels "
                             "of it changed)")
    desk.key("alt+l g")
    active = desk.until(lambda: fs.x_query(desk.display, "xdotool", "getactivewindow").strip(),
                        done=lambda a: a == str(number))
    desk.shot("sag-chosen-again")
    if active != str(number):
        desk.problems.append(f"Lens > Sag and normal chosen again does not bring its dialog forward (active {active})")
    desk.key("Escape")


def background_at_once(desk):
    """`stp gwhi off` turns the drawing's background black without a new start."""
    windows, _, _ = desk.report()
    if 7 not in windows or not windows[7]["drawing"]:
        desk.problems.append("no lens drawing shows in graphics window 1")
        return
    x, y, w, h = windows[7]["drawing"]
    corner = (x + w - 12, y + h - 12, 6, 6)
    path, _ = desk.shot("background-on")
    if not all(v > 215 for v in desk.crop(path, corner)):
        desk.problems.append("the drawing's background is not white before `stp gwhi off`, so its change "
                             "cannot be seen")
        return
    desk.run("stp gwhi off")

    def dark():
        path, _ = desk.shot("background-off")
        return all(v < 40 for v in desk.crop(path, corner))
    if not desk.until(dark, seconds=10):
        desk.problems.append("the drawing's background is not black after `stp gwhi off`")
    desk.run("stp gwhi on")


class BareStart(fs.Program):
    """The program started with neither a lens nor a start-up command, as from a desktop's
    icon: nothing starts its server, so it is used by its windows alone."""

    def _connect(self, path):
        return None

    def ask(self, verb, payload):
        if self.connection is not None:
            super().ask(verb, payload)


def stored_switch(root):
    """The tips-at-start switch as the settings file holds it."""
    for folder, _, files in os.walk(root):
        if run_session.INI_NAME in files:
            with open(os.path.join(folder, run_session.INI_NAME), encoding="utf-8", errors="replace") as f:
                m = re.findall(r"^Show_tips_at_startup=(\w*)", f.read(), re.M)
                return m[-1] if m else None
    return None


def bare_start(program, root, environment, display, shots, shot_count, clear_box):
    """One start without a lens or a start-up command: the tip shows by itself with its box
    checked, as the switch the start before left on; closed (its box cleared first when
    clear_box), the program ends by a typed quit. The problems found, and the shot count."""
    desk = desktop.Desk(BareStart([program], root, environment), root, display, shots)
    desk.shot_count = shot_count
    name = "bare-start-clear" if clear_box else "bare-start"
    try:
        ink = box_shown(desk, name, True)
        if ink is None:
            desk.problems.append(f"{name}: a start with neither a lens nor a start-up command and the tips "
                                 "switch on shows no tip window, or never paints it")
            return desk.problems, desk.shot_count
        if ink <= 8:
            desk.problems.append(f"{name}: with the switch on the tip's box shows clear ({ink} dark pixels)")
        if clear_box:
            x, y, _, h = tip_window(desk)
            desk.click(x + 18, y + h - 36)
            if (box_shown(desk, name + "-cleared", False) or 0) > 8:
                desk.problems.append(f"{name}: a click on the tip's box does not clear it")
        desk.key("Escape")
        if not tip_closed(desk):
            desk.problems.append(f"{name}: Esc does not close the tip shown at start")
        desk.shot(name + "-closed")
        # The keyboard is the command line's again once the tip has gone.
        desk.xdo("type", "--delay", "40", "quit")
        desk.key("Return")
        desk.keru.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        desk.problems.append(f"{name}: quit typed after the tip closed did not end the program")
    finally:
        if desk.keru.process.poll() is None:
            desk.keru.process.kill()
            desk.keru.process.wait()
    wanted = "Off" if clear_box else "On"
    if stored_switch(root) != wanted:
        desk.problems.append(f"{name}: the settings hold Show_tips_at_startup={stored_switch(root)}, not {wanted}")
    return desk.problems, desk.shot_count


REFUSED = [("missing-ini", ["-P", "no-such.ini"], "(no-such.ini) must exist."),
           ("startup-last", ["-S"], "Option(S) requires an argument"),
           ("unknown-option", ["-Z"], "Unknown option(Z).")]


def refused_command_lines(program, root, environment, display, shots, shot_count):
    """The refused command lines of REFUSED, each a start of its own: the problems found, and
    the shot count."""
    problems = []
    for name, arguments, refusal in REFUSED:
        desk = desktop.Desk(BareStart([program] + arguments, root, environment), root, display, shots)
        desk.shot_count = shot_count
        try:
            box = desk.until(lambda: [w for w in fs.server_windows(display).values()
                                      if w["name"] == os.path.basename(program) and w["parent"] is not None])
            desk.shot("refused-" + name)
            if not box:
                problems.append(f"refused {name}: no message box shows the refusal on the screen")
            others = [w["name"] for w in fs.server_windows(display).values()
                      if w["parent"] is not None and w["name"] not in ("", os.path.basename(program))]
            if others:
                problems.append(f"refused {name}: windows besides the box: {others}")
            desk.key("Return")
            code = desk.keru.process.wait(timeout=60)
            printed = "\n".join(desk.keru.output)
            if code != 2:
                problems.append(f"refused {name}: exit code {code}, not 2; the end of what it printed: {printed[-3000:]}")
            if refusal in printed or "-> OK" in printed:
                problems.append(f"refused {name}: the refusal went to the terminal: {printed!r}")
        except subprocess.TimeoutExpired:
            problems.append(f"refused {name}: Enter in the box did not end the program")
        finally:
            if desk.keru.process.poll() is None:
                desk.keru.process.kill()
                desk.keru.process.wait()
        shot_count = desk.shot_count
    return problems, shot_count


def first_start(desk, lenses, texts):
    root = desk.root
    for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes",
                 f"file_save_under lens private . {SECOND}"):
        desk.run(line)
    desk.log.wait("Lens saved as")
    for kind, folder in ((1, lenses), (2, texts)):
        os.makedirs(folder)
        before = set(fs.server_windows(desk.display))
        desk.run(f'cd {kind}, "{folder}"')
        # The folders in use are said in a box, which Enter answers.
        if not desk.until(lambda: desk.new_windows(before)):
            desk.problems.append(f"first start: cd {kind} shows no box naming the folders in use")
        desk.key("Return")
        desk.until(lambda: not desk.new_windows(before), seconds=10)
    desk.run("tip")
    if tip_window(desk) is None:
        desk.problems.append("first start: the tip command shows no window titled 'Tip of the Day'")
    desk.shot("first-start-tip")
    desk.run("quit")
    desk.keru.process.wait(timeout=60)
    return os.path.join(root, "private", xsession.SAMPLE), os.path.join(root, "private", SECOND)


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with xsession.desktop(program, shots, "second_start") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        lenses, texts = os.path.join(root, "lenses"), os.path.join(root, "texts")
        first, second = first_start(desk, lenses, texts)
        again = desktop.Desk(fs.Program([program, "-S", "dde_server On"], root, keru.environment), root, display,
                             shots)
        again.shot_count = desk.shot_count
        again.log.seen = os.path.getsize(again.log.path) if os.path.exists(again.log.path) else 0
        with fs.ended(again.keru):
            again.run("stp olog On")
            again.run("dialog_once = 3; draw")
            tip_box_follows_switch(again)
            # Before a recent lens opens: it makes its own folder the current lens folder.
            folders_kept(again, lenses, texts)
            recent_lenses(again, first, second)
            typed_line_over_cell(again)
            dialog_above_frame(again)
            background_at_once(again)
            again.run("quit")
            again.keru.process.wait(timeout=60)
        problems += desk.problems + again.problems
        shot_count = again.shot_count
        for clear_box in (False, True):
            found, shot_count = bare_start(program, root, keru.environment, display, shots, shot_count, clear_box)
            problems += found
        found, shot_count = refused_command_lines(program, root, keru.environment, display, shots, shot_count)
        problems += found
    return fs.reported(problems, "the workbench started a second time", shots)


if __name__ == "__main__":
    sys.exit(main())
