#!/usr/bin/env python3
"""Rows picked on the lens sheet's row numbers with Shift+Down and Shift+Up take a surface
group whole: a folded group shows one row with a number (its first surface) and its last
surface on a line of its own without one, which belongs to the group's row; an open element
group shows numbers on neither of its later surfaces. So one Shift+Down from the group's row
reaches the row after the group, one Shift+Up from that row goes back over the group to its
row, and the pick never ends inside the group.

The lens: an element group of surfaces 1 to 3 (R 61.07, -44.17, -128.9), then a singlet
R 50 / R -50 (surfaces 4 and 5). Each case picks rows with Space on a row number and the
keys, deletes the picked rows with Del and lists the surfaces that are left: their radii say
which rows the pick held.

Usage: folded_group_pick.py <kerugui>
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

LENS = ['LEN NEW "grouped"', "EBR 5", "NXT", "LMO ELE", "RD 61.07", "TH 6", "GLA N-BK7", "NXT", "RD -44.17",
        "TH 2.5", "GLA N-F2", "NXT", "RD -128.9", "TH 10", "LME", "NXT", "RD 50", "TH 4", "GLA N-BK7", "NXT",
        "RD -50", "TH 80", "NXT", "END"]
# (case, group rows shown open, scrolling row of the first pick (1 is the object's), keys,
#  radii of the surfaces left after the picked rows are deleted)
CASES = [
    ("folded group's row, Shift+Down: the group and the singlet's first surface", False, 2, ["Shift+Down"],
     ["-50.000000"]),
    ("folded group's row, Shift+Down twice: the group and the singlet", False, 2, ["Shift+Down", "Shift+Down"], []),
    ("the row after the folded group, Shift+Up: back to the group's row", False, 4, ["Shift+Up"], ["-50.000000"]),
    ("folded group's row, Shift+Down and Shift+Up: the group alone", False, 2, ["Shift+Down", "Shift+Up"],
     ["50.000000", "-50.000000"]),
    ("the singlet's second row, Shift+Up twice: over the group to its row", False, 5, ["Shift+Up", "Shift+Up"], []),
    ("open group's first row, Shift+Down: the group and the singlet's first surface", True, 2, ["Shift+Down"],
     ["-50.000000"]),
    ("open group: the row after it, Shift+Up: back to the group's first row", True, 5, ["Shift+Up"],
     ["-50.000000"]),
]
MARK = "@@ case {}"


def left_radii(listing):
    """The radii of list_surfaces_radius between the object's row and the image's, the last
    row (the image may be labelled as the stop when no other surface is left)."""
    radii = []
    for line in listing.splitlines():
        words = line.split()
        if len(words) >= 2 and (words[0].isdigit() or words[0] in ("AST", "RFS", "IMS")):
            radii.append(words[1])
    return radii[:-1]


def main():
    program = os.path.abspath(sys.argv[1])
    typed = []
    for index, (_, open_groups, row, keys, _) in enumerate(CASES):
        typed += LENS + (["GPRT On"] if open_groups else []) + ['new_lens 0, 1, 0, ""', f"\x1bclick cell {row} 3",
                                                                  "\x1bkey Space"]
        typed += [f"\x1bkey {key}" for key in keys] + ["\x1bkey Delete", "\x1bkey Ctrl+Enter",
                                                      f'printf "{MARK.format(index)}\\n"', "list_surfaces_radius"]
    # Each new lens after the first answers the question whether to save the one before.
    output, _ = run_session.run_typed(program, typed, [], box_answers=";".join(["no"] * len(CASES)))
    failures = []
    for index, (case, _, _, _, wanted) in enumerate(CASES):
        block = output.split(MARK.format(index) + "\n", 1)[-1].split("> LEN NEW", 1)[0]
        got = left_radii(block) if MARK.format(index) in output else None
        if got != wanted:
            failures.append(f"{case}: the surfaces left have radii {got}, wanted {wanted}")
    if failures:
        failures.append(output)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
