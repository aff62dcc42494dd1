#!/usr/bin/env python3
"""Lines typed on a desktop in two states of the sheets, each checked where the user sees it
(the output log that echoes the text window, and the sheet on the screen):

- the lens sheet opened from the keyboard (Alt+L, L) and surface 1's glass cell clicked:
  th 3 1.23456789 runs whole (surface 3's thickness 1.234568, not 1.234 cut to the cell's
  width), gla 4 N-LAK9 gives surface 4 that glass, and a name longer than the cell is refused
  with its length, the glass kept;
- the paraxial set-up sheet opened by a line typed in the lens sheet, so that two sheets stand
  one on the other: tem 40 On asks its question in a box (Esc cancels it), and ins 3 says
  what it did; both sheets closed, a typed line runs.

Screenshots of each step stay in the folder given.

Usage: typed_states.py <kerugui> <folder for the screenshots>
Exits 77 (skipped) when no X server can be started here or a tool is missing.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import first_session as fs  # noqa: E402
import xsession  # noqa: E402

# The sample's surface 1 and its glass, as the lens sheet shows its row.
GLASS_ROW = re.compile(r"^\s*1\s.*?\bN-SK16\b")


def sheet_rows(desk):
    area = fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3)
    return area, [t for _, t in (area or {"rows": []})["rows"]]


def typed(desk, line, pattern, what):
    """The line typed and Enter; the log's words once they hold the pattern."""
    desk.log.new_text()
    desk.xdo("type", "--delay", "40", line)
    desk.key("Return", 0.3)
    said = desk.log.wait(pattern)
    if not re.search(pattern, said, re.M):
        desk.shot("not-said-" + re.sub(r"\W+", "-", line))
        desk.problems.append(f"{line} typed {what} did not say {pattern!r}: "
                             + " | ".join(l for l in said.splitlines() if l.strip())[:300])
    return said


def glass_cell(desk):
    """Surface 1's glass cell clicked in the lens sheet; False when the sheet shows none."""
    desk.key("alt+l l")
    area = desk.until(lambda: fs.parse_placement(desk.report("frames areas")[2])["areas"].get(3))
    row = next(((y, t) for y, t in (area or {"rows": []})["rows"] if GLASS_ROW.search(t)), None)
    if row is None:
        desk.shot("no-glass-row")
        desk.problems.append("Alt+L, L: the lens sheet shows no row of surface 1 with its glass N-SK16")
        return False
    y, text = row
    column = text.index("N-SK16") + 2 - int(area["column"])
    ax, ay, _, _ = area["rect"]
    cw, ch = area["cell"]
    desk.click(ax + int(area["margin"]) + column * cw + cw // 2, ay + y + ch // 2)
    desk.shot("glass-cell-clicked")
    return True


def at_glass_cell(desk):
    typed(desk, "th 3 1.23456789", r"^TH\s+1\.234568", "on the glass cell")
    typed(desk, "gla 4 N-LAK9", r"^Glass N-LAK9", "on the glass cell")
    typed(desk, "ABCDEFGHIJKLM", r"takes 13 bytes and the cell holds 10", "on the glass cell")
    shown = desk.until(lambda: (lambda rows: rows if any("1.234568" in t for t in rows) and
                                any("N-LAK9" in t for t in rows) else None)(sheet_rows(desk)[1]))
    desk.shot("glass-cell-typed")
    rows = shown or sheet_rows(desk)[1]
    if not any("1.234568" in t for t in rows) or not any("N-LAK9" in t for t in rows):
        desk.problems.append("after the lines typed on the glass cell the sheet does not show surface 3's "
                             "thickness 1.234568 and surface 4's N-LAK9: " + " / ".join(t.strip() for t in rows[:12]))
    if any("ABCDEFGHIJ" in t for t in rows) or not any(GLASS_ROW.search(t) for t in rows):
        desk.problems.append("the name longer than the glass cell entered it: " + " / ".join(t.strip() for t in rows[:6]))


def two_sheets(desk):
    # Opened from a number cell, so that the second sheet stands whatever the glass cell does.
    desk.key("Left")
    typed(desk, "setup_sheet", r"", "on the lens sheet")
    desk.until(lambda: "Paraxial" in " ".join(w["title"] for w in desk.report()[0].values()))
    before = set(fs.server_windows(desk.display))
    desk.log.new_text()
    desk.xdo("type", "--delay", "40", "tem 40 On")
    desk.key("Return", 0.5)
    boxes = desk.until(lambda: desk.new_windows(before))
    desk.shot("two-sheets-question")
    if not boxes:
        desk.problems.append("tem 40 On typed over two sheets asked no question: " +
                             " | ".join(l for l in desk.log.new_text().splitlines() if l.strip())[:300])
    else:
        desk.key("Escape", 0.5)
        desk.until(lambda: not desk.new_windows(before))
    typed(desk, "ins 3", r"^Inserting surface 3\.", "over two sheets")
    desk.shot("two-sheets-typed")
    desk.key("ctrl+Return", 0.5)
    desk.key("ctrl+Return", 0.5)
    desk.until(desk.sheet_closed)
    desktop.typed_line(desk, "the two sheets closed")


def main():
    program, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with xsession.desktop(program, shots, "typed_states") as (display, root, keru):
        desk = desktop.Desk(keru, root, display, shots)
        for line in ("stp olog On", f"open lens private . {xsession.SAMPLE} yes"):
            desk.run(line)
        desk.start()
        if glass_cell(desk):
            at_glass_cell(desk)
            two_sheets(desk)
        desk.run("quit")
        return fs.reported(desk.problems, "lines typed at the glass cell and over two sheets", shots)


if __name__ == "__main__":
    sys.exit(main())
