#!/usr/bin/env python3
"""The surfaces the whole lens names (the stop AST, the reference surface RFS, the global
coordinate surface GCS, the first and last surface drawn DLFS and DLLS) hold only for
surfaces the lens has. Typed while a lens is entered they may name surfaces still to come;
when the entry ends (END, a lens file's END) or the lens is cut short (image_surface) and
the lens has not come that far, each goes back where a new lens has it, with a word that
names the number dropped and the image surface. Outside lens entry a number beyond the
image surface is refused.

One headless run of the real program a row. The paths: typed inside LEN NEW and inside LEN
of a lens opened from a file, from a script, in a lens file opened, with a lens file
inserted and surfaces pasted from the lens sheet during the entry (both move the numbers
on), with surfaces deleted during the entry, typed on the lens sheet's command line, cut
short by END n and by image_surface, each number on the image surface exactly, one past it,
far past it, and below the first surface. Also the stock records the lens sheet refuses
during an entry (rows that delete, insert or group surfaces, or set the stop): the lens and
the entry stay as they were, and NXT and END go on from the surface being entered.

A row holds when the lens listed after it has the numbers the row expects, the file it is
saved to holds them (the AST row on the stop, the RFS row on the reference surface, GCS,
DLFS and DLLS rows) and reads back to the same listing with no word, and each number
dropped is said once in the words below, no other.

Usage: surface_references.py <kerugui>
"""
import os
import re
import shutil
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.dirname(HERE)
sys.path.insert(0, SESSIONS)
import run_session  # noqa: E402

TRIPLET = os.path.join(HERE, "triplet.len")  # image surface 7, stop 1
WINDOW = os.path.join(HERE, "window.len")    # two surfaces between its object and image
MOVES = [os.path.join(SESSIONS, "lensfiles", "moves." + kind) for kind in ("dat", "dir", "nam")]

DROPPED = {
    "GCS": "GCS {} is dropped: it must not be above the image surface {}. Global coordinates are given in the "
           "frame of surface 1.",
    "AST": "AST {} is dropped: the stop must be before the image surface {}. The stop is on surface 1.",
    "RFS": "RFS {} is dropped: it must not be above the image surface {}. Rays are aimed at the stop, surface {}.",
    "DLFS": "DLFS {} is dropped: it must be below the image surface {}. The drawing starts at the first surface.",
    "DLLS": "DLLS {} is dropped: it must be below the image surface {}. The drawing ends at the last surface.",
}
ABOVE, BELOW = "The value must not be above {}.", "The value must not be below {}."
CTRL_ENTER = "\x1bkey Ctrl+Enter"
SOCKET = "socket: "
SOCKET_CLIENT = os.path.join(SESSIONS, "lensfiles", "socket_line.py")

# A lens of three surfaces typed: the entry ends on surface 3, the image surface.
NEW = ['LEN NEW "refs"', "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 40", "NXT"]
OPEN_TRIPLET = ["open lens current . triplet.len no"]
# Two surfaces of a lens copied on the lens sheet, to paste.
COPIED = ['LEN NEW "source"', "NXT", "RD 30", "TH 2", "GLA N-SF5", "NXT", "RD -30", "TH 5", "NXT", "END",
          "new_lens 0", "\x1bclick cell 2 3", "\x1bkey Space", "\x1bkey Shift+Down", "\x1bkey Ctrl+Insert", CTRL_ENTER]
SCRIPT = """Lens blocks of the surface reference table.

*ahead
LEN NEW "scripted";
GCS 5;
NXT;
RD 40;
NXT;
NXT;
END

*exact
LEN NEW "scripted";
GCS 3;
NXT;
NXT;
NXT;
END

*drawn
DLFS 9

*cut4
DEL 4 6

*cut1
DEL 1 3
"""


def lens_file(title, gcs, surfaces):
    """A lens file as a person may write it: GCS among the system rows, before the surfaces."""
    rows = ["// KERU 22.2.0.1 0 0 0", f'LEN NEW "{title}" 0 {surfaces}', "EBR  2.0", f"GCS  {gcs}"]
    for s in range(1, surfaces + 1):
        rows += ["NXT", f"RD   {40 if s % 2 else -40}.0", "TH   4.0"]
    return "\n".join(rows + [f"END  {surfaces}"]) + "\n"


FILES = {"gcs_beyond.len": lens_file("beyond", 7, 2), "gcs_image.len": lens_file("on image", 2, 2),
         "gcs_beyond_damaged.len": lens_file("damaged", 7, 2) + "NXT\n",
         "drawn_beyond.len": lens_file("drawn", 1, 2) + "DLFS 9\n"}

ROWS = []


def row(what, lines, expect, dropped=(), shown=(), dialogs=None, surfaces=None, unchanged=False, boxes="no;no;no;no"):
    """expect: the numbers listed and saved (image, and stop, ref, gcs, dlfs, dlls where they
    are not those of a new lens: 1, the stop, 1, 0, 0); dropped: (keyword, the values of its
    message); shown: texts the output must hold; surfaces: the radii listed from the object to
    the image (None for a flat surface), where the row checks them; unchanged: the row's own
    two listings show the same lens; boxes: the answers of the questions, in order."""
    full = {"stop": 1, "gcs": 1, "dlfs": 0, "dlls": 0}
    full.update(expect)
    full.setdefault("ref", full["stop"])
    ROWS.append(dict(what=what, lines=lines, expect=full, dropped=[DROPPED[k].format(*v) for k, v in dropped],
                     shown=shown, dialogs=dialogs, surfaces=surfaces, unchanged=unchanged, boxes=boxes))


# GCS typed in a new lens, at its object surface (its surfaces still to come) and on its last.
for n, kept in ((3, True), (4, False), (99, False)):
    row(f"GCS {n} typed at surface 0 inside LEN NEW, 3 surfaces", NEW[:1] + [f"GCS {n}"] + NEW[1:] + ["END"],
        {"image": 3, "gcs": n if kept else 1}, () if kept else (("GCS", (n, 3)),))
row("GCS 3 typed on the last surface inside LEN NEW", NEW + ["GCS 3", "END"], {"image": 3, "gcs": 3})
for n, refusal in ((0, BELOW.format(1)), (-2, BELOW.format(1)), ("1e10", ABOVE.format(2147483647))):
    row(f"GCS {n} typed inside LEN NEW: refused", NEW + [f"GCS {n}", "END"], {"image": 3}, shown=(refusal,))

# Another program's line through the local socket, between the typed rows.
row("GCS 9 sent by another program inside LEN NEW", NEW + ["dde_server On", SOCKET + "GCS 9", "END"], {"image": 3},
    (("GCS", (9, 3)),))
# The line as typed: a comment after the number, a second statement on the line.
row("GCS 9 // a comment, typed inside LEN NEW", NEW + ["GCS 9 // far", "END"], {"image": 3}, (("GCS", (9, 3)),))
row("GCS 2; GCS 9 on one line inside LEN NEW", NEW + ["GCS 2; GCS 9", "END"], {"image": 3}, (("GCS", (9, 3)),))
# A lens opened in place of the one being entered: the number went with that lens, and its
# rows wait for their END.
row("GCS 9 typed inside LEN NEW, then a lens file with GCS 2 opened",
    NEW[:1] + ["GCS 9", "open lens current . gcs_image.len no"] + NEW[1:] + ["END"], {"image": 2, "gcs": 2},
    shown=("The lens being entered was replaced: its rows up to its END are skipped.",))

# Inside LEN of a lens opened from its file (the triplet, image surface 7), ended plainly or
# cut short by END n.
for gcs, end, image, kept in ((7, "END", 7, True), (8, "END", 7, False), (3, "END 3", 3, True),
                              (5, "END 3", 3, False)):
    row(f"GCS {gcs} typed inside LEN of the triplet, {end}", OPEN_TRIPLET + ["LEN", f"GCS {gcs}", end],
        {"image": image, "gcs": gcs if kept else 1}, () if kept else (("GCS", (gcs, image)),))

# From a script: the rows of a LEN NEW block in a command file.
row("GCS 5 in a script's LEN NEW block, 3 surfaces", ['scp "ahead:refs"'], {"image": 3}, (("GCS", (5, 3)),))
row("GCS 3 in a script's LEN NEW block, 3 surfaces", ['scp "exact:refs"'], {"image": 3, "gcs": 3})

# A lens file opened whose GCS row names a surface beyond its own, and one on its image.
row("lens file opened with GCS 7 and 2 surfaces", ["open lens current . gcs_beyond.len no"], {"image": 2},
    (("GCS", (7, 2)),), surfaces=[None, 40, -40])
row("lens file with GCS 7 and 2 surfaces opened from File > Open lens", ["\x1bmenu File/Open lens..."], {"image": 2},
    (("GCS", (7, 2)),), dialogs="{root}/gcs_beyond.len", surfaces=[None, 40, -40])
row("lens file opened with GCS 2 and 2 surfaces", ["open lens current . gcs_image.len no"], {"image": 2, "gcs": 2})
# A file refused after its END row is not read: what its lens would have dropped goes unsaid.
row("lens file with GCS 7 refused after its END", OPEN_TRIPLET + ["open lens current . gcs_beyond_damaged.len no"],
    {"image": 7}, shown=("a row of a surface after the lens's END row; the file is damaged and not read.",))
# Inserted, a file's GCS row is a row of its whole lens and stays out; the stop stays on its
# surface, moved on by the one inserted before it.
row("lens file with GCS 7 inserted into the triplet", OPEN_TRIPLET + ["file_insert lens current . gcs_beyond.len 1"],
    {"image": 8, "stop": 2})

# A lens file inserted during the entry at surface 1: its two surfaces move the number on by
# two, as they move the stop and the entry.
for gcs, kept in ((3, True), (4, False)):
    row(f"GCS {gcs} typed, window.len inserted at surface 1 inside LEN NEW",
        NEW[:1] + [f"GCS {gcs}"] + NEW[1:] + ["file_insert lens current . window.len 1", "END"],
        {"image": 5, "stop": 3, "gcs": gcs + 2 if kept else 1}, () if kept else (("GCS", (gcs + 2, 5)),),
        surfaces=[None, None, None, 40, -40, None])

# Two surfaces pasted on the lens sheet during the entry, before surface 1.
for gcs, kept in ((3, True), (4, False)):
    row(f"GCS {gcs} typed, two surfaces pasted at surface 1 inside LEN NEW",
        COPIED + NEW[:1] + [f"GCS {gcs}"] + NEW[1:] + ["new_lens 0", "\x1bclick cell 2 3", "\x1bkey Shift+Insert",
                                                       CTRL_ENTER, "END"],
        {"image": 5, "stop": 3, "gcs": gcs + 2 if kept else 1}, () if kept else (("GCS", (gcs + 2, 5)),),
        surfaces=[None, 30, -30, 40, -40, None])

# Surfaces deleted during the entry move the number down with them.
for gcs, kept in ((4, True), (5, False)):
    row(f"GCS {gcs} typed, surface 2 deleted inside LEN NEW of 4 surfaces",
        NEW[:1] + [f"GCS {gcs}"] + NEW[1:] + ["NXT", "DEL 2", "END"],
        {"image": 3, "gcs": gcs - 1 if kept else 1}, () if kept else (("GCS", (gcs - 1, 3)),),
        surfaces=[None, 40, None, None])

# Typed on the lens sheet's command line during the entry.
row("GCS 9 typed on the lens sheet inside LEN NEW", NEW + ["new_lens 0", "GCS 9", CTRL_ENTER, "END"], {"image": 3},
    (("GCS", (9, 3)),))

# Outside lens entry: refused beyond the image surface, and dropped when the lens is cut short.
row("GCS 8 typed on the triplet", OPEN_TRIPLET + ["GCS 8"], {"image": 7}, shown=(ABOVE.format(7),))
row("GCS 0 typed on the triplet", OPEN_TRIPLET + ["GCS 0"], {"image": 7}, shown=(BELOW.format(1),))
row("GCS 7 typed on the triplet", OPEN_TRIPLET + ["GCS 7"], {"image": 7, "gcs": 7})
row("GCS 6 typed on the triplet, then image_surface 4", OPEN_TRIPLET + ["GCS 6", "image_surface 4"], {"image": 4},
    (("GCS", (6, 4)),))

# The stop: typed on a surface (the AST row of a lens file) and by its number.
row("AST on the last surface inside LEN NEW", NEW + ["AST", "END"], {"image": 3}, (("AST", (3, 3)),))
row("AST on surface 2 inside LEN NEW", NEW[:6] + ["AST"] + NEW[6:] + ["END"], {"image": 3, "stop": 2})
# A stop typed on the last surface so far stands once the lens grows past it, whatever set-up
# ran meanwhile: the lens sheet opened and closed, an at-surface row.
for how, lines in (("the lens sheet opened and closed", ["new_lens 0", CTRL_ENTER]), ("rd_x 2 -40", ["rd_x 2 -40"])):
    row(f"AST on surface 2, the last so far, inside LEN NEW, {how}, then NXT",
        NEW[:6] + ["AST"] + lines + NEW[6:] + ["END"], {"image": 3, "stop": 2})
    row(f"AST on surface 2, the last so far, inside LEN NEW, {how}, then END",
        NEW[:6] + ["AST"] + lines + ["END"], {"image": 2}, (("AST", (2, 2)),))
# The lens sheet's aperture option "Stop" on the image row: refused in the typed AST's words,
# and by its name, outside the entry; inside it, held like a typed stop until END.
STOP_ON_IMAGE_ROW = ["new_lens 0", "\x1bclick cell 8 54", CTRL_ENTER]
row("the sheet's Stop option on the triplet's image row", OPEN_TRIPLET + STOP_ON_IMAGE_ROW, {"image": 7},
    shown=("Error in AST: \n" + ABOVE.format(6),), dialogs="Stop")
row("the sheet's Stop option on the image row inside LEN of the triplet, END",
    OPEN_TRIPLET + ["LEN"] + STOP_ON_IMAGE_ROW + ["END"], {"image": 7}, (("AST", (7, 7)),), dialogs="Stop")
row("the sheet's Stop option on the image row inside LEN of the triplet, the lens grown to 8, END",
    OPEN_TRIPLET + ["LEN"] + STOP_ON_IMAGE_ROW + ["surface 8", "END"], {"image": 8, "stop": 7}, dialogs="Stop")
# The lens sheet's edits discarded during the entry put the lens back from its copy: the
# numbers the entry holds for surfaces to come come back with it and wait for its END.
row("GCS 4 and AST on the last surface so far, the lens sheet's row insert discarded, NXT, END",
    NEW[:1] + ["GCS 4"] + NEW[1:6] + ["AST", "new_lens 0", "\x1bclick cell 2 3", "\x1bkey Insert", "\x1bkey Shift+Escape"]
    + NEW[6:] + ["NXT", "END"], {"image": 4, "stop": 2, "gcs": 4}, boxes="yes;no;no",
    shown=("Discard the changes? [Yes/No/Cancel] -> Yes",), surfaces=[None, 40, -40, None, None])
# A lens file refused during the entry, opened or inserted, leaves the lens and the entry as
# they were.
for how in ("open lens current . gcs_beyond_damaged.len no", "file_insert lens current . gcs_beyond_damaged.len 1"):
    row(f"GCS 4 and AST on the last surface so far, {how.split()[0]} of a damaged lens file refused, NXT, END",
        NEW[:1] + ["GCS 4"] + NEW[1:6] + ["AST", how] + NEW[6:] + ["NXT", "END"], {"image": 4, "stop": 2, "gcs": 4},
        shown=("the file is damaged and not read.",), surfaces=[None, 40, -40, None, None])
row("AST 6 typed inside LEN of the triplet, END 4", OPEN_TRIPLET + ["LEN", "AST 6", "END 4"], {"image": 4},
    (("AST", (6, 4)),))
# The reference surface on the stop goes with it.
row("AST 5 (reference with it) inside LEN of the triplet, END 3", OPEN_TRIPLET + ["LEN", "AST 5", "END 3"],
    {"image": 3}, (("AST", (5, 3)),))

# The reference surface.
row("RFS 6 typed inside LEN of the triplet, END 4", OPEN_TRIPLET + ["LEN", "RFS 6", "END 4"], {"image": 4},
    (("RFS", (6, 4, 1)),))
row("AST 2 and RFS 6 typed inside LEN of the triplet, END 4", OPEN_TRIPLET + ["LEN", "AST 2", "RFS 6", "END 4"],
    {"image": 4, "stop": 2}, (("RFS", (6, 4, 2)),))
row("RFS 9 typed inside LEN NEW, 3 surfaces", NEW[:1] + ["RFS 9"] + NEW[1:] + ["END"], {"image": 3},
    (("RFS", (9, 3, 1)),))
row("RFS 7 typed on the triplet", OPEN_TRIPLET + ["RFS 7"], {"image": 7, "ref": 7})
row("RFS 8 typed on the triplet", OPEN_TRIPLET + ["RFS 8"], {"image": 7}, shown=(ABOVE.format(7),))
row("RFS -1 typed on the triplet", OPEN_TRIPLET + ["RFS -1"], {"image": 7}, shown=(BELOW.format(0),))
row("RFS 6 typed on the triplet, then image_surface 4", OPEN_TRIPLET + ["RFS 6", "image_surface 4"], {"image": 4},
    (("RFS", (6, 4, 1)),))

# The surfaces drawn.
row("DLFS 5 and DLLS 6 on the triplet, LEN and END 4", OPEN_TRIPLET + ["DLFS 5", "DLLS 6", "LEN", "END 4"],
    {"image": 4}, (("DLFS", (5, 4)), ("DLLS", (6, 4))))
row("DLFS 2 and DLLS 3 on the triplet, LEN and END 4", OPEN_TRIPLET + ["DLFS 2", "DLLS 3", "LEN", "END 4"],
    {"image": 4, "dlfs": 2, "dlls": 3})
row("DLLS 6 on the triplet, then image_surface 5", OPEN_TRIPLET + ["DLLS 6", "image_surface 5"], {"image": 5},
    (("DLLS", (6, 5)),))
# Typed outside lens entry the drawn range is refused beyond the last surface before the image,
# in the words GCS and RFS are; inside it, it may name a surface still to come.
for line, refusal in (("DLFS 9", ABOVE.format(6)), ("DLLS 9", ABOVE.format(6)), ("DLFS 7", ABOVE.format(6)),
                      ("DLLS -1", BELOW.format(0)), ("DLFS 2; DLLS 9", ABOVE.format(6))):
    row(f"{line} typed on the triplet", OPEN_TRIPLET + [line], {"image": 7, "dlfs": 2 if "DLFS 2" in line else 0},
        shown=(refusal,))
row("DLFS 9 in a script on the triplet", OPEN_TRIPLET + ['scp "drawn:refs"'], {"image": 7}, shown=(ABOVE.format(6),))
row("DLLS 6 typed on the triplet", OPEN_TRIPLET + ["DLLS 6"], {"image": 7, "dlls": 6})
row("DLFS 2 and DLLS 9 typed at surface 0 inside LEN NEW, 3 surfaces",
    NEW[:1] + ["DLFS 2", "DLLS 9"] + NEW[1:] + ["END"], {"image": 3, "dlfs": 2}, (("DLLS", (9, 3)),))
# Inside LEN NEW at surface 2 the first surface drawn may be one still to come, typed or given
# in the drawing conditions' sheet (its cell clicked): END keeps it on a lens
# that reached it and drops it with its word on one that did not.
DLFS_3_IN_SHEET = ["condition_sheet 0", "\x1bclick heading 3 17", "3", CTRL_ENTER]
for how, lines in (("typed", ["DLFS 3"]), ("given in the conditions sheet", DLFS_3_IN_SHEET)):
    row(f"DLFS 3 {how} at surface 2 inside LEN NEW, 5 surfaces",
        NEW[:6] + lines + NEW[6:] + ["NXT", "NXT", "END"], {"image": 5, "dlfs": 3})
    row(f"DLFS 3 {how} at surface 2 inside LEN NEW, 2 surfaces", NEW[:6] + lines + ["END"], {"image": 2},
        (("DLFS", (3, 2)),))
row("DLFS 9 given in the conditions sheet on the triplet", OPEN_TRIPLET + DLFS_3_IN_SHEET[:2] + ["9", CTRL_ENTER],
    {"image": 7})
row("lens file opened with DLFS 9 after its END 2", ["open lens current . drawn_beyond.len no"], {"image": 2},
    (("DLFS", (9, 2)),), surfaces=[None, 40, -40])


# Surfaces deleted outside lens entry move every number the lens names down with them; one
# the shortened lens leaves at or beyond its image surface goes back, with its word, at once.
def delete_three(first):
    """Surfaces first to first + 2 deleted outside lens entry, each way: typed one by one, a
    script's range, picked on the lens sheet and deleted or cut by key (Del, Shift+Del) or by
    the sheet's row command typed."""
    pick = ["new_lens 0", f"\x1bclick cell {first + 1} 3", "\x1bkey Space", "\x1bkey Shift+Down", "\x1bkey Shift+Down"]
    return {"typed DEL": [f"DEL {first}"] * 3, "a script's DEL range": [f'scp "cut{first}:refs"'],
            "the lens sheet's Del": pick + ["\x1bkey Delete", CTRL_ENTER],
            "the lens sheet's Shift+Del": pick + ["\x1bkey Shift+Delete", CTRL_ENTER],
            "sheet_delete_rows typed on the lens sheet": pick + ["sheet_delete_rows", CTRL_ENTER],
            "sheet_cut_rows typed on the lens sheet": pick + ["sheet_cut_rows", CTRL_ENTER]}


for how, lines in delete_three(4).items():
    for typed, expect, dropped in (("DLFS 5", {}, ("DLFS", (4, 4))), ("DLLS 6", {}, ("DLLS", (4, 4))),
                                   ("AST 6", {}, ("AST", (4, 4))), ("RFS 6", {"ref": 4}, None),
                                   ("GCS 7", {"gcs": 4}, None)):
        row(f"{typed} on the triplet, surfaces 4 to 6 deleted by {how}", OPEN_TRIPLET + [typed] + lines,
            {"image": 4, **expect}, (dropped,) if dropped else (), surfaces=[None, 22, -430, -19, None])
for how, lines in delete_three(1).items():
    row(f"DLFS 5, DLLS 6, AST 6, RFS 7, GCS 7 on the triplet, surfaces 1 to 3 deleted by {how}",
        OPEN_TRIPLET + ["DLFS 5", "DLLS 6", "AST 6", "RFS 7", "GCS 7"] + lines,
        {"image": 4, "dlfs": 2, "dlls": 3, "stop": 3, "ref": 4, "gcs": 4}, surfaces=[None, 21, 120, -18, None])
# The sheet's edits discarded put the lens back as it was, the numbers the deletion dropped too.
row("DLFS 5 on the triplet, surfaces 4 to 6 deleted on the lens sheet, its edits discarded",
    OPEN_TRIPLET + ["DLFS 5"] + delete_three(4)["the lens sheet's Del"][:-1] + ["\x1bkey Shift+Escape"],
    {"image": 7, "dlfs": 5}, (("DLFS", (4, 4)),), boxes="yes;no;no",
    shown=("Discard the changes? [Yes/No/Cancel] -> Yes",), surfaces=[None, 22, -430, -19, 21, 120, -18, None])
# A surface inserted before them moves them on; deleted inside an entry, they wait for its END.
row("DLFS 5 and DLLS 6 on the triplet, a surface inserted at 2", OPEN_TRIPLET + ["DLFS 5", "DLLS 6", "INS 2"],
    {"image": 8, "dlfs": 6, "dlls": 7})
row("DLFS 5 and DLLS 6 on the triplet, surfaces 4 to 6 deleted on the lens sheet inside LEN, END",
    OPEN_TRIPLET + ["DLFS 5", "DLLS 6", "LEN"] + delete_three(4)["the lens sheet's Del"] + ["END"], {"image": 4},
    (("DLFS", (4, 4)), ("DLLS", (4, 4))))

# Stock records refused on the lens sheet during the entry (its row menu on surface 1): the
# lens entered so far and the entry stay, NXT goes on to surface 3.
STOCK_ENTRY = ['LEN NEW "kept"', "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 50",
               "catalog_lens_search moves", "list_surfaces_radius"]
for record, holds in (("KM-1", "DEL 1"), ("KM-2", "INS 1"), ("KM-3", "make_element 1 2"), ("KM-4", "AST 4"),
                      ("KM-8", "AST")):
    row(f"stock record {record} ({holds}) from the lens sheet inside LEN NEW, entering surface 2",
        STOCK_ENTRY + ["new_lens 0", "\x1bclick cell 2 3", "\x1bclick right cell 2 3", record, CTRL_ENTER,
                       CTRL_ENTER, "list_surfaces_radius", "NXT", "RD 77", "END"],
        {"image": 3}, shown=(f"part {record}: the record holds {holds}, which is no row of a surface",
                             "Lens spreadsheet closed.\n> list_surfaces_radius", "> NXT\nSurface 3\n"),
        dialogs="Insert stock lens", surfaces=[None, 40, -40, 77], unchanged=True)
# The same inside LEN of the triplet, entering its surface 2: NXT goes on to its surface 3.
row("stock record KM-1 (DEL 1) from the lens sheet inside LEN of the triplet, entering surface 2",
    OPEN_TRIPLET + ["LEN", "NXT", "NXT", "catalog_lens_search moves", "list_surfaces_radius", "new_lens 0",
                    "\x1bclick cell 2 3", "\x1bclick right cell 2 3", "KM-1", CTRL_ENTER, CTRL_ENTER,
                    "list_surfaces_radius", "NXT", "RD 77", "END"],
    {"image": 7}, shown=("part KM-1: the record holds DEL 1, which is no row of a surface", "> NXT\nSurface 3\n"),
    dialogs="Insert stock lens", surfaces=[None, 22, -430, 77, 21, 120, -18, None], unchanged=True)

LISTINGS = ["list_condition_group 6", "list_condition_group 0", "list_surfaces_radius"]
MEMORY, REOPENED = "@@ in memory", "@@ read back"
NUMBERS = {"image": r"Image surface\s+(-?\d+)", "stop": r"Stop surface\s+(-?\d+)",
           "ref": r"Reference surface\s+(-?\d+)", "gcs": r"Global coordinate surface\s+(-?\d+)",
           "dlfs": r"\(DLFS\)\s+(-?\d+)", "dlls": r"\(DLLS\)\s+(-?\d+)"}


def listed_numbers(listing):
    found = {}
    for key, pattern in NUMBERS.items():
        match = re.search(pattern, listing)
        found[key] = int(match.group(1)) if match else None
    return found


def radius(word):
    """A listed radius: None for "--", the name a stock element shows in its place as it is."""
    try:
        return None if word == "--" else float(word)
    except ValueError:
        return word


def listed_radii(listing):
    """The radius of each surface of the last surface listing."""
    radii = []
    for line in listing.rsplit("SURFACE DATA (RADII)\n", 1)[-1].splitlines()[2:]:
        words = line.split()
        if words and (words[0] in ("OBJ", "AST", "RFS", "IMS") or words[0].isdigit()):
            radii.append(radius(words[1]))
            if words[0] == "IMS":
                break
    return radii


def surface_rows(listing):
    """Each surface listed as its label, radius, thickness and glass: the beam's apertures are
    the set-up's, which a lens being entered has not had yet."""
    rows = []
    for line in listing.splitlines()[3:]:
        words = line.split()
        if len(words) >= 4:
            rest = [w for w in words[4:] if w not in ("AS", "S")]
            rows.append((words[0], words[1], words[2], rest[0] if rest else None))
    return rows


def saved_numbers(text):
    """The numbers a lens file holds, read as its rows are: AST and RFS mark the surface they
    stand in, a number left out is that of a new lens."""
    found = {"stop": 1, "ref": None, "gcs": 1, "dlfs": 0, "dlls": 0, "image": None}
    surface = 0
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        key = words[0]
        if key == "NXT":
            surface += 1
        elif key == "AST" and len(words) == 1:
            found["stop"] = surface
        elif key == "RFS" and len(words) == 1:
            found["ref"] = surface
        elif key in ("GCS", "DLFS", "DLLS", "END") and len(words) == 2:
            found[{"END": "image"}.get(key, key.lower())] = int(words[1])
    if found["ref"] is None:
        found["ref"] = found["stop"]
    return found


def run(program, entry):
    """One headless run of the row, then the lens listed, saved, opened again and listed:
    (output with {root} for the run folder, exit code, the saved file's text)."""
    lines = entry["lines"] + [f'printf "{MEMORY}\\n"'] + LISTINGS + [
        "file_save_under_quiet lens current . saved.len", "open lens current . saved.len no",
        f'printf "{REOPENED}\\n"'] + LISTINGS
    with run_session.run_folder("keru-refs-") as root:
        config = run_session.first_start_folder(program, root)
        run_session.public_folder(program, root)
        for name in MOVES:
            shutil.copy(name, os.path.join(root, "public", "bin", "lmo"))
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
        session = run_session.Session()
        session.ini_entries = [("Program", "Public_directory", os.path.join(root, "public"))]
        run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), master, session,
                              root)
        for fixture in (TRIPLET, WINDOW):
            shutil.copy(fixture, root)
        for name, text in FILES.items():
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "private", "scp"), exist_ok=True)
        with open(os.path.join(root, "private", "scp", "refs.scp"), "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        environment = run_session.headless_environment(root, config)
        environment["KERU_BOX_ANSWERS"] = entry["boxes"]
        if entry["dialogs"]:
            environment["KERU_DIALOG_ANSWERS"] = entry["dialogs"].replace("{root}", root)
        os.chmod(root, 0o700)
        program_run = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, cwd=root, env=environment)
        chunks = []
        reader = threading.Thread(target=lambda: chunks.append(program_run.stdout.read()))
        reader.start()
        for line in lines:
            if line.startswith(SOCKET):
                # Another program's line: sent once the lines before it have run.
                program_run.stdin.flush()
                subprocess.run([sys.executable, SOCKET_CLIENT, line[len(SOCKET):]], cwd=root, env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            else:
                program_run.stdin.write((line + "\n").encode("utf-8"))
        program_run.stdin.close()
        program_run.wait(timeout=120)
        reader.join()
        saved_path = os.path.join(root, "saved.len")
        saved = open(saved_path, encoding="utf-8").read() if os.path.exists(saved_path) else None
        output = b"".join(chunks).decode("utf-8", errors="replace").replace(root, "{root}")
        return output, program_run.returncode, saved


def check(entry, output, code, saved):
    problems = []
    expect = entry["expect"]
    if MEMORY not in output or REOPENED not in output:
        return ["the listings did not run"]
    before, memory = output.split(MEMORY + "\n", 1)
    memory, reopened = memory.split(REOPENED + "\n", 1)
    memory = memory.split("> file_save_under_quiet", 1)[0]
    reopened = reopened.rsplit("KERU: The lens has changed", 1)[0]
    listed = listed_numbers(memory)
    problems += [f"listed {k} {listed[k]}, expected {v}" for k, v in expect.items() if listed[k] != v]
    if entry["surfaces"] is not None and listed_radii(memory) != entry["surfaces"]:
        problems.append(f"radii listed {listed_radii(memory)}, expected {entry['surfaces']}")
    if saved is None:
        problems.append("no file saved")
    else:
        in_file = saved_numbers(saved)
        problems += [f"saved {k} {in_file[k]}, expected {v}" for k, v in expect.items() if in_file[k] != v]
    # Read back, the file is the lens listed: the same listing, to the character.
    if memory.replace("> ", "") != reopened.replace("> ", ""):
        problems.append("the lens read back lists otherwise")
    said = [line for line in output.splitlines() if " is dropped: " in line]
    for message in entry["dropped"]:
        if said.count(message) != 1:
            problems.append(f"{message!r} said {said.count(message)} times")
    problems += [f"said {line!r}" for line in said if line not in entry["dropped"]]
    problems += [f"the output lacks {text!r}" for text in entry["shown"] if text not in before]
    own = [surface_rows(block.split("\n> ", 1)[0]) for block in before.split("> list_surfaces_radius\n")[1:]]
    if entry["unchanged"] and (len(own) != 2 or own[0] != own[1]):
        problems.append("the lens listed before and after differs")
    if code != 0:
        problems.append(f"exit code {code}")
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for entry in ROWS:
        output, code, saved = run(program, entry)
        problems = check(entry, output, code, saved)
        if problems:
            failures.append(f"{entry['what']}: " + "; ".join(problems) + "\n" + output + "\n---- saved ----\n" +
                            str(saved))
    print(f"{len(ROWS)} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
