#!/usr/bin/env python3
"""A sheet of one surface (the special-data editors, the special apertures, the glass sheets,
the element drawing) keeps to its surface while surfaces are inserted and deleted before it:
typed with the sheet open, "ins 1" moves its heading to the next number and "del 1" back, as
the lens's own surface numbers move. Deleting its own surface closes the sheet with the
words that say so; the command line then runs as with no sheet (its printf prints). The
catalog-glass sheet shows no surface: accepted after "ins 1", its glass goes to the surface
it was opened on, now the second, and never to the new surface 1; after its surface was
deleted no glass goes anywhere.

The sheets are those that the sources open with open_special_editor or in a file that holds
its sheet's surface (held_surface ... .hold(...)), taken with their openers and set-ups from
the table of tests/sessions/sheet_typed_commands.py; a sheet of those files that edits no
surface says why it is left out, and a sheet of the sources missing from the table fails it.

Usage: sheet_held_surfaces.py <kerugui>
"""
import collections
import concurrent.futures
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402
import sheet_typed_commands as typed  # noqa: E402

CLOSED = "Surface {n}, which the sheet edits, was deleted: the sheet is closed."
# The heading each sheet prints for its surface n (the element drawing: its element from n).
SURFACE = "Surface {n}"
ELEMENT = "Element Surfaces {n} - {m}"
# The surface the sheet is opened on, its heading, and the surface it holds, whose deletion
# closes it (the one it is opened on unless said).
Row = collections.namedtuple("Row", "surface heading held", defaults=(None,))
ROWS = {
    "lensentry/note_editor.cpp:note_callback": Row(2, SURFACE),
    "lensentry/option_editors.cpp:options_callback": Row(2, SURFACE),
    "lensentry/coordinate_editor.cpp:coordinate_callback": Row(2, SURFACE),
    "lensentry/option_editors.cpp:pfl_callback": Row(2, SURFACE),
    "lensentry/shape_editors.cpp:conic_callback": Row(2, SURFACE),
    "lensentry/shape_editors.cpp:deformation_callback": Row(2, SURFACE),
    "lensentry/option_editors.cpp:grating_callback": Row(2, SURFACE),
    "lensentry/gradient_editor.cpp:gradient_callback": Row(2, SURFACE),
    "lensentry/special_aperture_sheet.cpp:special_aperture_sheet_callback": Row(2, SURFACE),
    "lensentry/glass_sheets.cpp:table_glass_sheet_callback": Row(1, SURFACE),
    "lensentry/glass_sheets.cpp:catalog_glass_sheet_callback": Row(1, None),
    "drawing/element_sheet_events.cpp:element_sheet_callback": Row(1, ELEMENT),
    # Its sheet shows the element's right surface; it belongs to the element, which its first
    # surface holds.
    "drawing/element_sheet_events.cpp:surface_sheet_callback": Row(2, SURFACE, 1),
    "drawing/element_sheet_events.cpp:defaults_sheet_callback": "the lens-wide defaults: no surface of its own",
}
TRIPLET_GLASS = "N-SK16"


def held_sheets():
    """The sheets that the sources open with open_special_editor, or in a file that holds a
    sheet's surface, by the file and callback as sheet_typed_commands names them."""
    found = set()
    for path, text in run_session.source_files(["kerugui"]):
        holds = re.search(r"\.hold\(", text) is not None
        for match in typed.OPENING.finditer(text):
            if holds or match.group(0).startswith("open_special_editor"):
                found.update(os.path.relpath(path, "kerugui") + ":" + name
                             for name in typed.CALLBACK.findall(match.group(1)) if name not in typed.PASSED_ON)
    return found


def areas(text):
    """The rows of the spreadsheet's area (area 3) in each '# placement areas' of a run."""
    shown = []
    for block in text.split("frame client at ")[1:]:
        rows = block.partition("\narea 3 at ")[2].split("\n")[1:]
        shown.append([row.split(": ", 1)[1] for row in rows if re.match(r"  \d+: ", row)])
    return shown


def lines_for(sheet, row):
    """One run: the sheet opened, 'ins 1' and 'del 1' each followed by its area; the sheet opened
    again, its own surface deleted, the cursor asked for and a printf; a listing at the end."""
    s = row.surface
    held = row.held or s
    lines = [typed.RESET] + list(sheet.setup) + list(sheet.opener) + [typed.WAIT]
    if row.heading is None:
        lines += ["ins 1", typed.KEY + "Down", typed.CLOSE, 'printf "@@ moved\\n"', "list_surfaces_radius"]
        lines += [typed.RESET] + list(sheet.setup) + list(sheet.opener) + [typed.WAIT]
    else:
        lines += ["\x1bplacement areas", "ins 1", "\x1bplacement areas", "del 1", "\x1bplacement areas"]
        lines += list(sheet.close) + [typed.RESET] + list(sheet.setup) + list(sheet.opener) + [typed.WAIT]
    lines += [f"del {held}", typed.CELL, 'printf "@@ after\\n"', "list_surfaces_radius", 'printf "@@ end\\n"', "quit"]
    return [line.encode() for line in lines]


def glass_rows(listing):
    """The glass column of a surface listing, by the rows' surface numbers (AST for the stop)."""
    rows = re.findall(r"^\s*(OBJ|AST|IMS|\d+)\s+\S+\s+\S+\s+\S+\s+(?:\S{1,2}\s+)?([A-Z][\w-]*)", listing, re.M)
    return [glass for _, glass in rows]


def check(program, key):
    row = ROWS[key]
    sheet = typed.SHEETS[key]
    with run_session.run_folder("keru-held-") as root:
        config = run_session.first_start_folder(program, root)
        for fixture in typed.FIXTURES:
            shutil.copy(fixture, root)
        code, output = run_session.run_prepared(program, root, config, lines_for(sheet, row), box_answers="no")
    text = output.decode("utf-8", "replace")
    label = f"{sheet.name} on surface {row.surface}"
    faults = []
    if code != 0 or "@@ end" not in text:
        return [f"{label}: the run failed (exit code {code}):\n{text}"]
    s = row.surface
    held = row.held or s
    if row.heading is None:
        listing = text.partition("@@ moved\n")[2].partition("> ")[2]
        glasses = glass_rows(listing)
        if len(glasses) < 3 or glasses[1] != "AIR" or glasses[2] in ("AIR", TRIPLET_GLASS):
            faults.append(f"accepted after ins 1, the glass chosen went elsewhere than the surface opened on:\n"
                          f"{listing}")
    else:
        shown = areas(text)
        for at, (when, n) in enumerate((("opened", s), ("after ins 1", s + 1), ("after del 1", s))):
            heading = row.heading.format(n=n, m=n + 1)
            if at >= len(shown) or not any(line.startswith(heading) for line in shown[at][:1]):
                faults.append(f"{when} the sheet shows {shown[at][:1] if at < len(shown) else None}, "
                              f"not {heading!r}")
    after = text.rpartition(f"> del {held}\n")[2]
    if CLOSED.format(n=held) not in after.partition("> printf")[0]:
        faults.append(f"deleting its surface did not say {CLOSED.format(n=held)!r}")
    if "cell: none" not in after:
        faults.append("deleting its surface left the sheet open")
    if "@@ after\n" not in after:
        faults.append("after the sheet closed a printf printed nothing")
    if row.heading is None and glass_rows(after.partition("@@ after\n")[2])[1:2] != ["AIR"]:
        faults.append("the sheet closed on its deleted surface gave a glass to the surface after it")
    return [f"{label}: {fault}\n{text}" for fault in faults]


def main():
    program = os.path.abspath(sys.argv[1])
    found = held_sheets()
    failures = [f"a sheet of one surface has no row: {key}" for key in sorted(found - ROWS.keys())]
    failures += [f"a row names a sheet the sources do not open so: {key}" for key in sorted(ROWS.keys() - found)]
    keys = [key for key in sorted(ROWS) if isinstance(ROWS[key], Row)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        for faults in pool.map(lambda key: check(program, key), keys):
            failures += faults
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
