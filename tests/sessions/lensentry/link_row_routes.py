#!/usr/bin/env python3
"""Every pickup and solve row with two or more values gives the same lens whichever way it
comes in: typed (inside LEN ... END and on the lens sheet's command line), saved and opened
again, its surfaces copied on the lens sheet and pasted into another lens, and listed. Its
values keep the order in which the command takes them on every way: the file row, the
clipboard's text, the solves and pickups listings and the command that reads them back.

The table of the rows' values is kerugui/lensentry/link_rows.cpp; its callers are listed
below, one per way a row goes, and every source file that names a row's values of its own
(the ET height or the edge thickness) must be one of them or one that only keeps them.

One headless run of the real program a row. The thickness an ET row gives is checked against
the sags of the two spheres at the row's height, computed here with numpy.

Usage: link_row_routes.py <kerugui>
"""
import os
import re
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
# The ways a pickup or solve row goes, each through the table.
CALLERS = {
    "kerugui/lensentry/pickups.cpp": "the commands that take the rows (typed, read from a file, pasted)",
    "kerugui/lensfiles/shape_rows.cpp": "the lens file's and the surface clipboard's rows",
    "kerugui/lensentry/surface_listing_rows.cpp": "the solves listing",
    "kerugui/lensentry/pickup_listing_rows.cpp": "the pickups listing",
    "kerugui/lensentry/lens_sheet_cell_text.cpp": "the lens sheet's offered cell text",
}
# Files that keep the ET values without writing or reading a row: the record, the set-up that
# solves it, scaling and reversal, a new file's last surface.
KEEPERS = {"kerugui/lens/surface_record.h", "kerugui/raytrace/setup_solves.cpp", "kerugui/paraxial/lens_scaling.cpp",
           "kerugui/lensentry/reversal.cpp", "kerugui/lensfiles/new_file.cpp", "kerugui/lensentry/link_rows.cpp"}


def caller_problems():
    problems = []
    for path, way in CALLERS.items():
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            if "link_row" not in f.read():
                problems.append(f"{path} ({way}) does not go through the table")
    for path, text in run_session.source_files(["kerugui"], (".cpp", ".h")):
        if path not in KEEPERS and path not in CALLERS and "edge_thickness" in text:
            problems.append(f"{path} names the ET values outside the table")
    return problems


RADII = {1: 50.0, 2: -50.0, 3: 40.0, 4: -80.0}
THICKNESSES = {1: 4.0, 2: 10.0, 3: 3.0, 4: 40.0}
LENS = ['LEN NEW "links"', "EBR 10", "NXT", "RD 50", "TH 4", "GLA N-BK7", "NXT", "RD -50", "TH 10", "NXT", "RD 40",
        "TH 3", "GLA N-SF5", "NXT", "RD -80", "TH 40", "NXT", "END"]
CTRL_ENTER = "\x1bkey Ctrl+Enter"
LISTINGS = ["list_surfaces_radius", "list_solves", "list_pickups"]
MARK = "@@ {}"

# (what, surface, row typed, the listing that shows it, its keyword there, its sources, its
# values in the order the command takes them)
ROWS = [
    ("edge thickness at a height", 2, "ET 1.5 8", "ET", (), (1.5, 8.0)),
    ("edge thickness at another height", 2, "ET 2 5.5", "ET", (), (2.0, 5.5)),
    ("curvature pickup with offset and factor", 3, "PK CV 1 0.004 -1.5", "CV", (1,), (0.004, -1.5)),
    ("curvature pickup of the negative, offset and factor", 3, "PK CVM 1 -0.002 0.5", "CVM", (1,), (-0.002, 0.5)),
    ("thickness pickup with offset and factor", 4, "PK TH 2 1.5 2", "TH", (2,), (1.5, 2.0)),
    ("thickness pickup of the negative, offset and factor", 4, "PK THM 2 60 0.25", "THM", (2,), (60.0, 0.25)),
    ("length pickup over two surfaces", 4, "PK LN 1 3 2.5 1.5", "LN", (1, 3), (2.5, 1.5)),
    ("length pickup of the negative over two surfaces", 4, "PK LNM 1 2 70 0.75", "LNM", (1, 2), (70.0, 0.75)),
]

# Where the row is typed: inside LEN ... END of the lens, or on the lens sheet's command line.
STATES = {
    "typed in LEN": lambda s, row: ["LEN", f"surface {s}", row, "END"],
    # A line typed on the sheet runs at the surface of the cell the cursor is on.
    "typed on the lens sheet": lambda s, row: ["new_lens 0", f"\x1bclick cell {s + 1} 3", row, CTRL_ENTER],
}


def marked(name):
    return f'printf "{MARK.format(name)}\\n"'


def lines_of(state, surface, row):
    lines = LENS + STATES[state](surface, row) + [marked("typed")] + LISTINGS
    lines += ["file_save_under_quiet lens current . a.len", "open lens current . a.len no", marked("reopened")]
    lines += LISTINGS + ["file_save_under_quiet lens current . b.len"]
    # Surfaces 1 to 4 copied on the sheet and pasted into a lens of one surface, before it;
    # the lens's END sets it up, solves and all.
    lines += ["new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space"] + ["\x1bkey Shift+Down"] * 3
    lines += ["\x1bkey Ctrl+Insert", CTRL_ENTER, 'LEN NEW "links"', "EBR 10", "END", "new_lens 0",
              "\x1bclick cell 2 3", "\x1bkey Shift+Insert", CTRL_ENTER, "LEN", "END", marked("pasted")] + LISTINGS
    return lines


def blocks(output):
    """The listings after each mark, by the mark's name."""
    found = {}
    parts = re.split(r"^" + re.escape(MARK.format("")) + r"(\w+)\n", output, flags=re.M)
    for name, text in zip(parts[1::2], parts[2::2]):
        found[name] = text
    return found


def surfaces(listing):
    """Surfaces 1 to 4 as radius, thickness and glass, to the digits listed."""
    rows = {}
    for line in listing.splitlines():
        words = [w for w in line.split() if w not in ("AS", "S", "C", "P", "F")]
        if len(words) >= 5 and words[0] in ("1", "2", "3", "4", "AST"):
            label = words[0]
            rows[label] = (words[1], words[2], words[4])
    return rows


def surface_thickness(listing, surface):
    for line in listing.splitlines():
        words = line.split()
        if words and words[0] == str(surface):
            return float(words[2])
    return None


def link_line(listing, keyword):
    """The listed numbers after the keyword, on the surface's line of the solves or pickups."""
    for line in listing.splitlines():
        words = line.split()
        if keyword in words[1:]:
            return [float(w) for w in words[words.index(keyword) + 1:]]
    return None


def sag(radius, height):
    c = 1.0 / radius
    return c * height * height / (1.0 + numpy.sqrt(1.0 - c * c * height * height))


def expected_link(sources, values):
    # The pickups listing gives the sources, then the offset and factor; the solves listing
    # the solve's values, in the order the command took them.
    return [float(s) for s in sources] + [float(v) for v in values]


def check(what, state, surface, row, keyword, sources, values, output, files):
    problems = []
    found = blocks(output)
    if set(found) != {"typed", "reopened", "pasted"}:
        return [f"listings missing: {sorted(found)}"]
    for name in ("typed", "reopened", "pasted"):
        listed = link_line(found[name], keyword)
        if listed != expected_link(sources, values):
            problems.append(f"{name}: {keyword} listed as {listed}, typed {row!r}")
    typed = surfaces(found["typed"])
    for name in ("reopened", "pasted"):
        other = surfaces(found[name])
        for s in ("2", "3", "4"):
            if other.get(s) != typed.get(s):
                problems.append(f"{name}: surface {s} is {other.get(s)}, typed {typed.get(s)}")
    # The file row holds the values in the same order as the typed row.
    written = [line for line in (files["a.len"] or "").splitlines() if line.split()[:1] in (["ET"], ["PK"])]
    numbers = [float(w) for line in written for w in line.split()[2 if line.startswith("PK") else 1:]]
    relative = [s - surface for s in sources]
    if numbers[:len(relative) + len(values)] != relative + list(values):
        problems.append(f"the file's row {written} against {row!r}")
    if files["a.len"] != files["b.len"]:
        problems.append("the file saved after reopening differs from the first")
    if keyword == "ET":
        edge, height = values
        # Edge thickness = axial thickness + sag of the next surface - sag of this one.
        wanted = edge + sag(RADII[surface], height) - sag(RADII[surface + 1], height)
        for name in ("typed", "reopened", "pasted"):
            got = surface_thickness(found[name], surface)
            if got is None or abs(got - wanted) > 5e-6:
                problems.append(f"{name}: thickness {got}, the sags give {wanted:.6f}")
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    failures = caller_problems()
    count = 0
    for what, surface, row, keyword, sources, values in ROWS:
        for state in STATES:
            count += 1
            output, files = run_session.run_typed(program, lines_of(state, surface, row), [], "No",
                                                  ("a.len", "b.len"))
            problems = check(what, state, surface, row, keyword, sources, values, output, files)
            if problems:
                failures.append(f"{what}, {state}: " + "; ".join(problems) + "\n" + output)
    print(f"{count} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
