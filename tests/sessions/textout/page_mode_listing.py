#!/usr/bin/env python3
"""Page mode (the default) keeps a tolerance listing longer than the window: what its page did
not show stays in the window after the next command has started a page of its own.

Usage: page_mode_listing.py <kerugui>

A singlet-and-doublet job of the getting-started guide with the back focus as compensator: its
tolerance listing is some 50 lines, more than text window 1 shows. Read from text window 1 as
the program shows it (the placement report's rows), never from standard output, which has
every line anyway:
- after the listing its page stands at the top: the listing's first line, then the lines that
  follow it in order, and not its last line (below the page);
- a next command (`paraxial_constants`) starts its own page: its lines at the top;
- the wheel turned back a notch at a time then brings every line of the listing into view, in
  the order printed, its unseen end first: nothing of it is lost.

Its lines as printed (standard output) are what the window must hold.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

LENS = ['LEN NEW "doublet"', "EBR 10", "ANG 2", "NXT", "GLA N-BK7", "RD 60", "TH 6", "RDT 0.1", "THT 0.1", "NXT",
        "GLA N-F2", "RD -40", "TH 2.5", "RDT 0.1", "NXT", "RD -150", "TH 95", "NXT", "END",
        "OPE NEW", 'O 1 "SPOT" 1 "spot"', "END", "VAR NEW", "V 1 3 0 TH", "END"]
RUN = "tolerance_analysis 0 27"
NEXT = "paraxial_constants"
PLACEMENT = "\x1bplacement areas"
NOTCH = "\x1bclick wheel-up window 1 200 100"
NOTCHES = 40
ROW = re.compile(r"^  (-?\d+): ?(.*)$")


def reports(output):
    """The rows text window 1 shows in each placement report of the transcript, top first."""
    found, rows = [], None
    for line in output.splitlines():
        if line.startswith("area "):
            rows = [] if line.startswith("area 1 ") else None
            if rows is not None:
                found.append(rows)
        elif rows is not None and ROW.match(line):
            rows.append(ROW.match(line)[2].rstrip())
        else:
            rows = None
    return found


def scrolled_back(views):
    """The lines the views show, each view a scroll back from the one before: each adds the
    rows above the ones seen so far."""
    lines = list(views[0])
    for view in views[1:]:
        shift = next((s for s in range(len(view) + 1) if view[s:] == lines[:len(view) - s]), None)
        if shift is None:
            return None
        lines = view[:shift] + lines
    return lines


def failures(program):
    typed = LENS + [RUN, PLACEMENT, NEXT, PLACEMENT] + [x for _ in range(NOTCHES) for x in (NOTCH, PLACEMENT)]
    output, _ = run_session.run_typed(program, typed, [], box_answers="no")
    lines = output.splitlines()
    start = lines.index("> " + RUN) + 1
    listing = [l.rstrip() for l in lines[start:lines.index(next(l for l in lines[start:] if l.startswith("frame ")))]]
    views = reports(output)
    if len(views) != 2 + NOTCHES:
        return [f"expected {2 + NOTCHES} placement reports, got {len(views)}"]
    page, after = views[0], views[1]
    found = []
    if len(listing) <= len(page):
        found.append(f"the listing's {len(listing)} lines fit the window's {len(page)} rows: no page is left unseen")
    if page != listing[:len(page)]:
        found.append("the listing's page does not show its first lines in order:\n  " + "\n  ".join(page[:6]))
    if not after or after[0] != "PARAXIAL CONSTANTS":
        found.append("the next command's output does not start at the top:\n  " + "\n  ".join(after[:3]))
    # The wheel turned back shows the listing whole, its end just above the next page.
    shown = scrolled_back(views[1:])
    if shown is None:
        found.append("a notch of the wheel did not move the view back by whole rows")
    elif not any(shown[k:k + len(listing) + 1] == listing + ["PARAXIAL CONSTANTS"] for k in range(len(shown))):
        seen = [l for l in listing if l in shown]
        found.append(f"scrolled back, the window does not show the listing whole ({len(seen)} of its {len(listing)} "
                     "lines) just above the next command's page")
    return found


if __name__ == "__main__":
    sys.exit(run_session.table_verdict(failures(os.path.abspath(sys.argv[1]))))
