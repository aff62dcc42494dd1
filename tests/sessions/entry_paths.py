#!/usr/bin/env python3
"""Every path beside typed lens entry and the program's end, one headless run of the real
program a row.

The rows start from the sample triplet opened from a file of the run and changed (surface 1's
radius 22 made 60), with the lens sheet closed or open, and give a new lens's block (typed,
from a script, or behind a LEN line that does not compile), a command that puts another lens
in place of one being entered (open, a template, new_lens, revert), or the program's end
(typed quit, File > Exit, quit and exit in a script), each question answered Yes, No, Cancel
or not at all (the safe answer). A row holds when:

- the lens in memory, listed at the end, is value for value the lens the row's lines make
  when read as lens-file rows are (this script reads the fixture files and the typed rows
  itself): the title, the image surface, each surface's radius, the thickness and glass of
  each surface between object and image, and the first surface's beam radius (EBR 8 typed,
  or the triplet's object NA 0.01 at 500 mm: 500 tan(asin 0.01) = 5.0003);
- the rows of a new lens that was not made, or of an entry whose lens was replaced, were
  skipped up to their END with the one message, never run on another lens and never taken as
  a prompt's value ("value:");
- a refused end goes on with the next line (a script's too), an end that happens runs nothing
  more; the lens entry goes on after every end that did not happen;
- the triplet's file holds what a Yes saved, byte for byte the fixture otherwise;
- the program's exit code is 0: every run ends normally.

Usage: entry_paths.py <kerugui>
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

TRIPLET = os.path.join(HERE, "lensentry", "triplet.len")
WINDOW = os.path.join(HERE, "lensentry", "window.len")
WINDOW_PICKUP = os.path.join(HERE, "lensentry", "window_pickup.len")
TABLE = os.path.join(HERE, "database", "sheet.cdb")
SCRIPT = os.path.join(HERE, "entry_paths.scp")

KEPT = "The lens is kept: the new lens's rows up to its END are skipped."
REPLACED = "The lens being entered was replaced: its rows up to its END are skipped."
TYPED_MARK, TYPED_SHOWN = 'printf "@@ typed after\\n"', "@@ typed after"
SCRIPT_BLOCK_SHOWN = "@@ after the script's block"
SCRIPT_QUIT_SHOWN = "@@ after the script's quit"
CTRL_ENTER = "\x1bkey Ctrl+Enter"
MENU_EXIT = "\x1bmenu File/Exit"
LIST = "list_surfaces_radius"

BASE = ["open lens current . triplet.len yes", "rd 1 60"]
SHEET = ["new_lens 0"]
NEW_BLOCK = ['LEN NEW "Doublet"', "EBR 8", "NXT", "RD 40", "NXT", "RD -40", "NXT", "END"]
# A typed entry on the changed triplet, and the rows that go on after a command between them.
ENTRY = ["LEN", "NXT", "RD 40"]
ENTRY_REST = ["NXT", "RD -40", "NXT", "END"]


def read_rows(rows, lens=None, current=0):
    """The lens that lens-file rows make, read here as the program's reader reads them: LEN NEW
    starts the default lens (object at infinity, entrance beam 1, surfaces 0-2), LEN reopens
    the lens at surface 0, NXT moves on and grows the lens, END closes it. Rows given with a
    lens go on with it at the current surface given."""
    lens = {k: ([dict(s) for s in v] if k == "surfaces" else v) for k, v in (lens or {}).items()}
    for row in rows:
        words = row.split(None, 1)
        if not words or row.startswith("//"):
            continue
        key, rest = words[0].upper(), (words[1] if len(words) > 1 else "")
        if key == "LEN" and rest.upper().startswith("NEW"):
            title = rest[3:].strip().split('"')
            lens = {"title": title[1] if len(title) > 1 else "", "ebr": 1.0, "nao": None,
                    "surfaces": [{"rd": None, "th": None, "glass": "AIR"} for _ in range(3)]}
            current = 0
        elif key == "LEN":
            current = 0
        elif key == "NXT":
            current += 1
            if current >= len(lens["surfaces"]):
                lens["surfaces"].append({"rd": None, "th": None, "glass": "AIR"})
        elif key == "RD":
            lens["surfaces"][current]["rd"] = float(rest)
        elif key == "TH":
            lens["surfaces"][current]["th"] = float(rest)
        elif key == "GLA":
            lens["surfaces"][current]["glass"] = rest.split()[0]
        elif key == "EBR":
            lens["ebr"], lens["nao"] = float(rest), None
        elif key == "NAO":
            lens["nao"] = float(rest)
        elif key == "END":
            count = rest.split()
            if count:
                del lens["surfaces"][int(count[0]) + 1:]
    return lens


def file_lens(path, changes=()):
    with open(path, encoding="utf-8") as f:
        return read_rows(f.read().splitlines() + list(changes))


def beam_radius(lens):
    """The marginal ray's height at surface 1 for an object at a finite distance with an
    object-side NA, else the entrance beam radius."""
    if lens["nao"] is None:
        return lens["ebr"]
    import math
    return lens["surfaces"][0]["th"] * math.tan(math.asin(lens["nao"]))


TRIPLET_CHANGED = file_lens(TRIPLET, ["LEN", "NXT", "RD 60"])
TRIPLET_SAVED_RD1 = "RD   60.0"
DOUBLET = read_rows(NEW_BLOCK)
WINDOW_LENS = read_rows(open(WINDOW, encoding="utf-8").read().splitlines())
ENTRY_WENT_ON = read_rows(ENTRY + ENTRY_REST, TRIPLET_CHANGED)
TRIPLET_REVERTED = file_lens(TRIPLET)


def inserted(lens, first, other):
    """The lens with the other lens's surfaces between its object and image put in, the first
    of them numbered first."""
    lens = dict(lens, surfaces=[dict(x) for x in lens["surfaces"]])
    lens["surfaces"][first:first] = [dict(x) for x in other["surfaces"][1:-1]]
    return lens


def plain_lens(title, between):
    """A lens of flat surfaces in air, between object and image as many as given."""
    return read_rows([f'LEN NEW "{title}"'] + ["NXT"] * (between + 1) + ["END"])


def value(word):
    """A listed number, None for "--", the word itself where the listing names a kind."""
    if word == "--":
        return None
    try:
        return float(word)
    except ValueError:
        return word


def listed(output):
    """The last listing of the output as the lens it shows: (title, surfaces), each surface
    (radius, thickness, aperture, glass), None for a value shown as "--"."""
    block = output.rsplit("SURFACE DATA (RADII)\n", 1)
    if len(block) < 2:
        return None
    lines = block[1].splitlines()
    surfaces = []
    for line in lines[2:]:
        words = line.split()
        if not words:
            continue
        if not (words[0] in ("OBJ", "AST", "IMS") or words[0].isdigit()):
            break
        number = [value(w) for w in words[1:4]]
        rest = [w for w in words[4:] if w not in ("AS", "S")]
        surfaces.append((*number, rest[0] if rest else None))
        if words[0] == "IMS":
            break
    return lines[0].strip(), surfaces


def differences(shown, lens):
    if shown is None:
        return ["no listing"]
    title, surfaces = shown
    problems = []
    if title != lens["title"]:
        problems.append(f"title {title!r}, expected {lens['title']!r}")
    image = len(lens["surfaces"]) - 1
    if len(surfaces) - 1 != image:
        return problems + [f"image surface {len(surfaces) - 1}, expected {image}"]
    for n, (row, wanted) in enumerate(zip(surfaces, lens["surfaces"])):
        rd, th, _, glass = row
        if rd != wanted["rd"]:
            problems.append(f"surface {n} radius {rd}, expected {wanted['rd']}")
        if 0 < n < image and ((th or None) != wanted["th"] or glass != wanted["glass"]):
            problems.append(f"surface {n} thickness {th} glass {glass}, expected {wanted['th']} {wanted['glass']}")
    if surfaces[1][2] is None or abs(surfaces[1][2] - beam_radius(lens)) > 0.01 * beam_radius(lens):
        problems.append(f"surface 1 beam radius {surfaces[1][2]}, expected {beam_radius(lens):.4f}")
    return problems


ROWS = []


def row(what, lines, boxes, lens, saved=None, messages=(), shown=(), not_shown=(), dialogs=None, folder=None):
    """lens: the lens listed at the end (a title and surface count alone for a lens the table
    does not read: ("New lens", 3)); saved: the text the triplet's file must hold after a Yes,
    None for the fixture as it was; messages: each said exactly once; shown and not_shown:
    texts that must or must not be in the output."""
    ROWS.append(dict(what=what, lines=lines, boxes=boxes, lens=lens, saved=saved, messages=messages, shown=shown,
                     not_shown=not_shown, dialogs=dialogs, folder=folder))


def answers(answer, *later):
    return ";".join([answer] + list(later)) if answer else None


# A new lens's block after the changed triplet: typed, from a script, behind a LEN line that
# does not compile; the sheet closed or open. Yes and No make the block's lens; Cancel and no
# answer keep the triplet and skip the block.
for sheet in (False, True):
    where = "sheet open" if sheet else "sheet closed"
    start = BASE + (SHEET if sheet else [])
    for answer in ("yes", "no", "cancel", None):
        made = answer in ("yes", "no")
        for how, block, mark in (("typed", NEW_BLOCK, []), ("script", ['scp "block:entry_paths"'], [])):
            row(f"LEN NEW {how}, {where}, {answer or 'none'}", start + block + mark + [TYPED_MARK, CTRL_ENTER, LIST],
                answers(answer, "no"), DOUBLET if made else TRIPLET_CHANGED,
                saved=TRIPLET_SAVED_RD1 if answer == "yes" else None, messages=() if made else (KEPT,),
                shown=(TYPED_SHOWN,) + ((SCRIPT_BLOCK_SHOWN,) if how == "script" else ()))
    for how, line in (("unknown word", 'LEN NEW "Doublet" 5 bad'), ("line of two", 'LEN NEW "Doublet"; bad_word'),
                      ("title not closed", 'LEN NEW "Doublet')):
        row(f"LEN NEW not compiled ({how}), {where}", start + [line] + NEW_BLOCK[1:] + [TYPED_MARK, CTRL_ENTER, LIST],
            "no", TRIPLET_CHANGED, messages=(KEPT,), shown=(TYPED_SHOWN,))
    # A skipped row that does not compile would not have run either: it is skipped with the
    # one message. One that holds the word END is said, as its END has not ended the skip
    # (the block's own END does).
    for how, bad, said in (("a five-value surface_line", 'surface_line 1 50 4 "N-BK7" 3', False),
                           ("a bracket left open", "RD 99 (", False), ("an unknown word", 'bad_word "x;y // z"', False),
                           ("a control byte", "RD \x07 9", False), ("END behind it", "RD 99 (; END", True),
                           ("end in a quoted text", 'RD 5 "end (', True)):
        for answer in ("cancel", None):
            row(f"LEN NEW typed, {where}, {answer or 'none'}, skipped row not compiled ({how})",
                start + NEW_BLOCK[:3] + [bad] + NEW_BLOCK[3:] + [TYPED_MARK, CTRL_ENTER, LIST], answers(answer, "no"),
                TRIPLET_CHANGED, messages=(KEPT,), shown=(TYPED_SHOWN,) + (("Error while compiling",) if said else ()),
                not_shown=() if said else ("Error while compiling",))

# A title holding what ends a statement or begins a comment elsewhere is the title, and the
# rows after it are the new lens's.
HOSTILE = ['LEN NEW "x;y // z"'] + NEW_BLOCK[1:]
row("LEN NEW typed, title with ; and //, no", BASE + HOSTILE + [TYPED_MARK, LIST], "no;no", read_rows(HOSTILE),
    shown=(TYPED_SHOWN,))

# A word the compiler does not read as a name is no LEN, whatever bytes it holds: the sheet
# takes the line (a syntax error) and stays open, nothing is skipped.
row("non-name bytes before LEN, sheet open", BASE + SHEET + ['\u00c9LEN NEW "Doublet"', CTRL_ENTER, LIST], "no",
    TRIPLET_CHANGED, shown=("Syntax error",))

# A command that puts another lens in place of the triplet being entered. Its lens made, the
# entry ends with the lens it entered and its rows are skipped; kept (Cancel, no answer, the
# revert's No), the entry goes on with the rows.
REPLACING = {
    "open": ("open lens current . window.len yes", WINDOW_LENS, True),
    "template": ('new_from_template "t6" 2 0 50 -2 0.1', ("New lens", 3), True),
    "new_lens": ('new_lens new, 1, 3, "Test"', plain_lens("Test", 3), True),
    "revert": ("revert", TRIPLET_REVERTED, False),
}
for name, (command, made_lens, yes_saves) in REPLACING.items():
    for answer in ("yes", "no", "cancel", None):
        made = answer in ("yes", "no") if yes_saves else answer == "yes"
        row(f"{name} inside LEN ... END, {answer or 'none'}",
            BASE + ENTRY + [command] + ENTRY_REST + [TYPED_MARK, LIST], answers(answer, "no"),
            made_lens if made else ENTRY_WENT_ON, saved="RD   40.0" if answer == "yes" and yes_saves else None,
            messages=(REPLACED,) if made else (), shown=(TYPED_SHOWN,))

# File > New lens asks for its surfaces and title once the question has let the lens go.
for answer in ("yes", "no", "cancel"):
    made = answer != "cancel"
    row(f"File > New lens inside LEN ... END, {answer}",
        BASE + ENTRY + ["\x1bmenu File/New lens"] + (["3", "Menu lens"] if made else []) + ENTRY_REST
        + [TYPED_MARK, LIST], answers(answer, "no"), plain_lens("Menu lens", 3) if made else ENTRY_WENT_ON,
        saved="RD   40.0" if answer == "yes" else None, messages=(REPLACED,) if made else (), shown=(TYPED_SHOWN,))

# A lens file inserted during the entry, before the surface being entered and at it: the
# file's surfaces join the lens and the entry goes on at the surface it was entering, moved on
# by the surfaces inserted (TH 9 is that surface's, NXT the next one's). Beyond the image
# surface the insertion is refused and the entry goes on where it was.
INSERTING = ['LEN NEW "Ins"', "NXT", "RD 100", "TH 2", "NXT", "RD -100", "TH 3", "NXT", "RD 55"]
for first in (1, 2, 3, 4):
    made = first <= 3
    lens = inserted(read_rows(INSERTING), first, WINDOW_LENS) if made else read_rows(INSERTING)
    moved = 3 + (len(WINDOW_LENS["surfaces"]) - 2 if made else 0)
    row(f"file_insert at surface {first} inside LEN NEW, entering surface 3",
        INSERTING + [f"file_insert lens current . window.len {first}", "TH 9", "NXT", "END", LIST], "no",
        read_rows(["TH 9", "NXT", "END"], lens, moved),
        shown=("window.len inserted." if made else "No lens is inserted at surface 4",))

# The lens sheet opened during the entry: rows pasted (Shift+Ins), inserted (Ins) or a lens
# file inserted (the sheet's command, its dialog answered) before the surface being entered,
# at it and after it, in a new lens (entering its last surface, 3) and a reopened one
# (entering surface 2 of 4), the sheet's row of a surface being the surface's number plus
# one. The entry goes on as after file_insert: at the surface it was entering, moved on by
# the surfaces put in at or before it, so TH 9 is that surface's and NXT steps to the one
# after it. A paste or file refused part way (its second surface picks up the surface five
# before it, which comes before the object when put in at surface 3 or before it) puts
# nothing in and moves the entry nowhere.
CLICK = "\x1bclick cell {} 3"
SOURCE_ROWS = ['LEN NEW "Source"', "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 10", "NXT", "NXT", "NXT",
               "RD 50", "NXT", "PK CV -5 0 1", "NXT", "END"]
COPIED = {"surfaces": [None] + read_rows(SOURCE_ROWS[:8] + ["END"])["surfaces"][1:3] + [None]}
BLANK = {"surfaces": [None, {"rd": None, "th": None, "glass": "AIR"}, None]}
REFUSED_PASTE = "nothing is pasted"
REFUSED_FILE = "; the file is not read."


def copying(surface):
    """The source lens typed and two of its surfaces, from the one given, copied in the sheet."""
    return SOURCE_ROWS + ["new_lens 0", CLICK.format(surface + 1), "\x1bkey Space", "\x1bkey Shift+Down",
                          "\x1bkey Ctrl+Insert", CTRL_ENTER]


PUTTING_IN = (
    # what, its lines in the sheet, the lines before the entry, the surfaces put in (None:
    # refused), the file dialog's answer, the refusal shown
    ("paste", ["\x1bkey Shift+Insert"], copying(1), COPIED, None, None),
    ("insert", ["\x1bkey Insert"], [], BLANK, None, None),
    ("insert lens file", ["sheet_insert_lens_file"], [], WINDOW_LENS, "{root}/window.len", None),
    ("refused paste", ["\x1bkey Shift+Insert"], copying(5), None, None, REFUSED_PASTE),
    ("refused lens file", ["sheet_insert_lens_file"], [], None, "{root}/window_pickup.len", REFUSED_FILE),
)
ENTERING = {
    "LEN NEW": (INSERTING, 3),
    "LEN": (INSERTING + ["TH 4", "NXT", "RD -55", "NXT", "END", "LEN", "NXT", "NXT"], 2),
}
for entry_kind, (entry_rows, entered) in ENTERING.items():
    image = len(read_rows(entry_rows)["surfaces"]) - 1
    wheres = {"before": 1, "at": entered, "after": entered + 1, "at the image row": image}
    for how, action, before, other, dialog, refusal in PUTTING_IN:
        for where, first in wheres.items():
            if first > image or (where == "after" and first == image) or (not other and first > 3):
                continue
            lens = read_rows(entry_rows)
            put_in = len(other["surfaces"]) - 2 if other else 0
            if other:
                lens = inserted(lens, first, other)
            moved = entered + (put_in if first <= entered else 0)
            row(f"{how} at surface {first} ({where}) inside {entry_kind}, entering surface {entered}",
                before + entry_rows + ["new_lens 0", CLICK.format(first + 1)] + action
                + [CTRL_ENTER, "TH 9", "NXT", "RD 77", "END", LIST], "no;no;no",
                read_rows(["TH 9", "NXT", "RD 77", "END"], lens, moved), shown=(refusal,) if refusal else (),
                dialogs=dialog)

# The program told to end: a typed quit (the sheet closed and open), File > Exit, quit and its
# alias exit in a script. Yes saves and ends, No ends, Cancel goes on with the next line (the
# script's too); no answer takes No, whose yes would save over the file.
for how, lines, script in (("typed quit", ["quit"], False), ("typed quit, sheet open", SHEET + ["quit"], False),
                           ("File > Exit", [MENU_EXIT], False), ("script quit", ['scp "quit:entry_paths"'], True),
                           ("script exit", ['scp "exit:entry_paths"'], True)):
    for answer in ("yes", "no", "cancel", None):
        goes_on = answer == "cancel"
        marks = ((SCRIPT_QUIT_SHOWN,) if script else ()) + (TYPED_SHOWN,)
        row(f"{how}, {answer or 'none'}", BASE + lines + [TYPED_MARK, CTRL_ENTER, LIST], answers(answer, "no"),
            TRIPLET_CHANGED if goes_on else None, saved=TRIPLET_SAVED_RD1 if answer == "yes" else None,
            shown=marks if goes_on else (), not_shown=() if goes_on else marks)

# Inside a lens entry, an end that does not happen leaves the entry going: the lens's Yes
# whose Save As is cancelled or cannot write (a folder of the name), the lens's Yes and a
# later question's Cancel (a changed table), and Cancel to a script's quit.
NEW_ENTRY = ['LEN NEW "Doublet"', "EBR 8", "NXT", "RD 40"]
NEW_REST = ["NXT", "RD -40", "NXT", "END"]
row("inside LEN NEW, quit, yes, Save As cancelled", NEW_ENTRY + ["quit", TYPED_MARK] + NEW_REST + [LIST], "yes;no",
    DOUBLET, shown=(TYPED_SHOWN, "Cancelled."), dialogs=";")
row("inside LEN NEW, quit, yes, Save As onto a folder", NEW_ENTRY + ["quit", TYPED_MARK] + NEW_REST + [LIST], "yes;no",
    DOUBLET, shown=(TYPED_SHOWN, "Cannot write {root}/adir.len: Is a directory."), dialogs="{root}/adir.len", folder="adir.len")
row("inside LEN, quit, lens yes, table cancel",
    BASE + ['db_open "{root}/sheet.cdb"', "db_set_int 99, 1, 4"] + ENTRY + ["quit", TYPED_MARK] + ENTRY_REST + [LIST],
    "yes;cancel;no;no", ENTRY_WENT_ON, saved="RD   40.0", shown=(TYPED_SHOWN,))
row("inside LEN, File > Exit, cancel", BASE + ENTRY + [MENU_EXIT] + ENTRY_REST + [TYPED_MARK, LIST], "cancel;no",
    ENTRY_WENT_ON, shown=(TYPED_SHOWN,))
row("inside LEN, script quit, cancel", BASE + ENTRY + ['scp "quit:entry_paths"'] + ENTRY_REST + [TYPED_MARK, LIST],
    "cancel;no", ENTRY_WENT_ON, shown=(SCRIPT_QUIT_SHOWN, TYPED_SHOWN))


def run(program, entry):
    """One headless run: (output with {root} for the run folder, exit code, the triplet's file)."""
    with run_session.run_folder("keru-entry-") as root:
        config = run_session.first_start_folder(program, root)
        os.makedirs(os.path.join(root, "private", "scp"), exist_ok=True)
        shutil.copy(SCRIPT, os.path.join(root, "private", "scp"))
        for fixture in (TRIPLET, WINDOW, WINDOW_PICKUP, TABLE):
            shutil.copy(fixture, root)
        if entry["folder"]:
            os.makedirs(os.path.join(root, entry["folder"]))
        environment = run_session.headless_environment(root, config)
        if entry["boxes"]:
            environment["KERU_BOX_ANSWERS"] = entry["boxes"]
        if entry["dialogs"]:
            environment["KERU_DIALOG_ANSWERS"] = entry["dialogs"].replace("{root}", root)
        os.chmod(root, 0o700)
        typed = "".join(line.replace("{root}", root) + "\n" for line in entry["lines"])
        # A refusal may quote a byte of a character the line holds: the output is read as bytes.
        result = subprocess.run([program], input=typed.encode("utf-8"), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120)
        with open(os.path.join(root, "triplet.len"), encoding="utf-8") as f:
            triplet = f.read()
        output = result.stdout.decode("utf-8", errors="replace")
        return output.replace(root, "{root}"), result.returncode, triplet


def main():
    program = os.path.abspath(sys.argv[1])
    with open(TRIPLET, encoding="utf-8") as f:
        fixture = f.read()
    failures = []
    for entry in ROWS:
        output, code, triplet = run(program, entry)
        problems = []
        lens = entry["lens"]
        if isinstance(lens, tuple):
            shown = listed(output)
            if shown is None or shown[0] != lens[0] or len(shown[1]) - 1 != lens[1]:
                problems.append(f"the lens listed is not {lens}")
        elif lens is not None:
            problems += differences(listed(output), lens)
        elif "SURFACE DATA" in output:
            problems.append("the program went on after it ended")
        if "value:" in output:
            problems.append("a row was taken as a prompt's value")
        for message in (KEPT, REPLACED):
            count = output.count(message)
            if count != (1 if message in entry["messages"] else 0):
                problems.append(f"{message!r} said {count} times")
        problems += [f"the output lacks {t!r}" for t in entry["shown"] if t not in output]
        problems += [f"the output holds {t!r}" for t in entry["not_shown"] if t in output]
        if entry["saved"] is None and triplet != fixture:
            problems.append("the triplet's file changed")
        if entry["saved"] is not None and entry["saved"] not in triplet.splitlines():
            problems.append(f"the triplet's file lacks {entry['saved']!r}")
        if code != 0:
            problems.append(f"exit code {code}, expected 0")
        if problems:
            failures.append(f"{entry['what']}: " + "; ".join(problems) + "\n" + output)
    print(f"{len(ROWS)} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
