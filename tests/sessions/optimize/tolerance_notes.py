#!/usr/bin/env python3
"""What the tolerance listings say of rows they do not show as plain rows.

A lens of 150 surfaces (the most a lens may have at the default Max_surfaces) has no room
for the dummy surface an axial displacement (DZT) needs: its row is left out, and the
listing names the surface and the tolerance, where it used to show an empty section. The
same tolerance on the same lens of 6 surfaces gets its row and no such note.

With variables, the listing's COMPENSATED column is the change left once the variables, as
compensators, are optimized again: the listing says so before its sections.

Usage: tolerance_notes.py <kerugui>
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

NOTE = re.compile(r"^Surface 1: AXIAL DISPLACEMENT \(DZT\) left out: its dummy surfaces would pass the 150 surfaces")
COMPENSATED = "COMPENSATED: the change left once the variables, as compensators, are optimized again for each tolerance."


def lens(image_surface, variables=False):
    """A singlet with DZT on its first surface, then flat air spaces up to the image."""
    typed = ['LEN NEW "dzt"', "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "DZT 0.05", "NXT", "RD -50",
             "TH 1"]
    for _ in range(3, image_surface):
        typed += ["NXT", "TH 0.2"]
    typed += ["END %d" % image_surface, "OPE NEW", 'O 1 "EFL" 1 "f"', "END"]
    if variables:
        typed += ["VAR NEW", "V 1 %d 0 TH" % (image_surface - 1), "END"]
    return typed + ["tolerance_analysis 0 7"]


def dzt_rows(lines):
    """The rows under the DZT heading, up to the next heading."""
    k = lines.index("AXIAL DISPLACEMENT (DZT)")
    rows = []
    for line in lines[k + 3:]:
        if not re.match(r"^\s*\d+\s", line):
            break
        rows.append(line)
    return rows


def failures(program):
    found = []
    for image_surface, noted in ((150, True), (6, False)):
        lines, _ = run_session.run_typed(program, lens(image_surface), [], box_answers="no")
        lines = lines.splitlines()
        notes = [l for l in lines if NOTE.match(l)]
        rows = dzt_rows(lines) if "AXIAL DISPLACEMENT (DZT)" in lines else []
        if noted and (len(notes) != 1 or rows):
            found.append("%d surfaces: expected the note and no DZT row, got %s and %s" % (image_surface, notes, rows))
        if not noted and (notes or len(rows) != 1):
            found.append("%d surfaces: expected the DZT row and no note, got %s and %s" % (image_surface, notes, rows))
    lines, _ = run_session.run_typed(program, lens(6, variables=True), [], box_answers="no")
    lines = lines.splitlines()
    if COMPENSATED not in lines or lines.index(COMPENSATED) > lines.index("AXIAL DISPLACEMENT (DZT)"):
        found.append("with a compensator the listing does not say what COMPENSATED holds before its sections")
    return found


if __name__ == "__main__":
    sys.exit(run_session.table_verdict(failures(os.path.abspath(sys.argv[1]))))
