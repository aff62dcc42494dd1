#!/usr/bin/env python3
"""Every row kind brought into the user's lens from another lens stays in the surfaces it
brings: none reaches the user's own surfaces or the user's lens-wide data.

The row kinds are the command table (the command sources in public/ccl): each command gets a
row with its arguments written out (an integer 1 or 2, which names the user's surfaces 1 and
2 if a surface number is read from the user's lens start; a real; a text; a choice's name),
stands on surface 2 of a two-surface lens and is brought into the user's lens after its
surface 2, once as a lens file (file_insert) and once as the record of a stock lens (the
stock-lens dialog). The user's lens, written after each insertion, must hold its own
surfaces 0 to 2 and its surfaces after the brought ones row for row as before, and its
lens-wide rows (system data, wavelengths, the tolerance wavelength, conditions, the variables
and the operands) as before; a row that is not brought is refused, inserting nothing.

What each row gives, brought each way, is what its kind must give (KINDS): a row of the
surface is brought both ways; the other lens's own data are brought from a file (and left
there) and refused in a stock record, which holds surfaces alone; a row that names surfaces
by their numbers is refused both ways; a command that is no lens row (a function, a command
of an area that holds none) is refused as no lens row or by the reason the compiler gives,
and a row that fails gives the same reason both ways. The rows brought are counted:
BROUGHT_IN holds how many each way brings, so that a way that refuses more (or less) than
it did fails here until the table is looked at again.

Rows that name another surface by its number (a pickup's source, a skip, a special
aperture's pickup, a global reference) count it in the brought lens: SURFACE_NAMED checks
that they land on the brought surfaces. Rows that name one back from their own surface (a
negative number) may reach back only as far as the first brought surface: COUNTED_BACK
checks them brought as a file and as a stock record, PASTED_BACK as surfaces pasted from the
lens sheet's clipboard. A skip that would land past the brought surfaces, or go back to its
own surface or before it, refuses them with its reason (SKIPS_REFUSED). A few dozen runs of
the real program in all.

Usage: brought_row_kinds.py <kerugui>
"""
import concurrent.futures
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(SESSIONS))
sys.path.insert(0, SESSIONS)
import run_session  # noqa: E402

CCL = os.path.join(ROOT, "public", "ccl")
CTRL_ENTER = "\x1bkey Ctrl+Enter"
INSERTED_AT = 3

# The user's lens: its own lens-wide data, a stop past the insertion, variables and operands
# that name its surfaces, no number that an insertion before it would change.
USER = """// KERU 22.2.0.1 0 0 0
LEN NEW "user" 0 7
EBR 5
TEM 25
TWL 0.5
FANR 15
NXT
RD 40
TH 4
GLA N-BK7
NXT
RD -40
TH 2
APN 1
AY1 0 5
NXT
RD 30
TH 3
GLA F2
NXT
AST
RD -30
TH 2
NXT
RD 50
TH 5
GLA N-SK16
NXT
RD -50
TH 40
NXT
END 7
VAR NEW
V 1 1 0 CV
V 2 2 0 TH
END
OPE NEW
O 1 "EFL" CON 100 "focal"
END
"""

# The brought lens: two surfaces, the row on its second.
BROUGHT = """// KERU 22.2.0.1 0 0 0
LEN NEW "brought" 0 3
NXT
RD 20
TH 2
GLA N-SF5
{first}
NXT
RD -20
TH 3
{row}
NXT
END 3
"""

# Its record in a stock catalog: the same surfaces, items apart by ";".
RECORD = "RD 20;TH 2;GLA N-SF5{first};NXT;RD -20;TH 3;{row}"

# Rows that name another surface by its number, with what the written lens then holds on
# the brought surface that carries them (surface 4 of the user's lens, after 3): counted in
# the brought lens, never from the user's lens start. (Rows on the brought surface 1, the row
# on its surface 2, what surface 2 then holds brought as a file and as a stock record, whose
# surfaces are frozen: None where freezing drops what the row made.)
SURFACE_NAMED = [
    ([], "PK TH 1", r"PK TH\s+-1\b", None),
    ([], "PK GLA 1", r"PK\s+GLA\s+-1\b", r"PK\s+GLA\s+-1\b"),
    ([], "PK LN 1 2", r"PK LN\s+-1 0", None),
    ([], "SKP 3", r"SKP 5\b", r"SKP 5\b"),
    (["APN 1"], "APN 1; APK 0 1 0", r"APK 0 -1 0", r"APK 0 -1 0"),
    ([], "GC 1", r"GC\s+-1\b", r"GC\s+-1\b"),
    ([], "RCO 1", r"RCO -1\b", r"RCO -1\b"),
]

# Rows that name a surface back from their own (a negative number, 0 the surface itself),
# standing on the brought surface 2 (rows of the first column on its surface 1): one back
# from surface 2 is the brought surface 1, which the written lens names again one back from
# it; two back from surface 2, or one back from surface 1, is the user's surface before the
# brought ones (which has special apertures to pick up), and the row is refused (REACHES_OUT),
# inserting nothing. The same for a file and a stock record. A second source counts back as a
# source does (PK LN's, after the comma).
REACHES_OUT = None
COUNTED_BACK = [
    ([], "PK TH -1", r"PK TH\s+-1\b"),
    ([], "PK TH -2", REACHES_OUT),
    ([], "PK GLA -1", r"PK\s+GLA\s+-1\b"),
    ([], "PK GLA -2", REACHES_OUT),
    (["PK GLA -1"], "TH 3", REACHES_OUT),
    ([], "PK TD -1", r"PK\s+TD\s+-1\b"),
    ([], "PK TDM -2", REACHES_OUT),
    ([], "PK DFC -1", r"PK\s+DFC\s+-1\b"),
    ([], "PK DFC -2", REACHES_OUT),
    ([], "PK LN -1 0", r"PK LN\s+-1 0\b"),
    ([], "PK LN -2 0", REACHES_OUT),
    ([], "PK LN -1, -2", REACHES_OUT),
    (["APN 1"], "APN 1; APK 0 -1 0", r"APK 0 -1 0"),
    (["APN 1"], "APN 1; APK 0 -2 0", REACHES_OUT),
    ([], "GC -1", r"GC\s+-1\b"),
    ([], "GC -2", REACHES_OUT),
    ([], "RCO -1", r"RCO -1\b"),
    ([], "RCO -2", REACHES_OUT),
]
OUTSIDE = "the row reaches surfaces of the lens by their numbers, outside the surfaces inserted"


def ccl_tables():
    """The command table (each command's fields with the source that defines it),
    descriptors and lists of the command sources."""
    descriptors, lists, commands = {}, {}, []
    current = None
    for name in sorted(os.listdir(CCL)):
        if not name.endswith(".ccl"):
            continue
        with open(os.path.join(CCL, name), encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if not words:
                    continue
                if words[0] == "descriptor":
                    fields = dict(w.split("=", 1) for w in words[3:] if "=" in w)
                    descriptors[words[1]] = fields
                elif words[0] == "list":
                    current = lists.setdefault(words[1], [])
                elif words[0] == "item" and current is not None:
                    current.append(re.match(r'item\s+"([^"]*)"', line).group(1))
                elif words[0] == "end":
                    current = None
                elif words[0] == "command":
                    fields = dict(w.split("=", 1) for w in words[3:] if "=" in w)
                    fields["source"] = name
                    commands.append((int(words[1]), words[2], fields))
    return descriptors, lists, commands


def argument_text(descriptor, lists, index):
    kind = descriptor.get("type", "int")
    choices = descriptor.get("choices", "")
    if choices.startswith("list:") and lists.get(choices[5:]):
        item = lists[choices[5:]][0]
        key = re.match(r"\{([^}]*)\}", item)
        return key.group(1) if key else item
    if kind == "text":
        return '"x"'
    if kind == "double":
        return "1.5"
    # Surface numbers of the user's lens before the insertion, read from its start.
    return str(1 + index % 2)


def row_of(command, descriptors, lists):
    """The command's row with every argument written out, or None for one without a name a
    row can give it."""
    _, name, fields = command
    arguments = [] if fields.get("args", "free") == "free" else fields["args"].split(",")
    name = re.sub(r"_[lxov]$", "", name)
    if name.endswith("_"):
        # A numbered form: its number is its first argument.
        name += "1"
        arguments = arguments[1:]
    arguments = arguments[:6]
    return " ".join([name.upper()] + [argument_text(descriptors.get(a, {}), lists, k) for k, a in enumerate(arguments)])


def surfaces_of(text):
    """The written lens's surface blocks (rows without the SRF comment), and its lens-wide
    rows: the lines before surface 0 but the LEN NEW line, and those after the lens's END. The
    lens-wide rows the writer puts before END stand in the image surface's block."""
    lines = text.splitlines()[1:]
    blocks, wide, block = [], [], None
    for line in lines:
        if line.startswith("// SRF 0") or line.startswith("NXT"):
            block = []
            blocks.append(block)
            continue
        if line.startswith("END") and block is not None:
            # The lens's END counts its surfaces.
            block = None
            continue
        if block is None:
            if not line.startswith("LEN NEW"):
                wide.append(line)
        else:
            block.append(line)
    return blocks, wide


def check(before, after, row, how):
    """Failures of one brought row: the user's surfaces and lens-wide rows against before."""
    if after is None:
        return [f"{how} {row!r}: no lens written"]
    own, own_wide = surfaces_of(before)
    now, now_wide = surfaces_of(after)
    brought = len(now) - len(own)
    failures = []
    if brought < 0:
        failures.append(f"{len(own)} surfaces became {len(now)}")
    elif now[:INSERTED_AT] != own[:INSERTED_AT] or now[INSERTED_AT + brought:] != own[INSERTED_AT:]:
        failures.append("the user's own surfaces changed")
    if now_wide != own_wide:
        failures.append("the user's lens-wide rows changed: " +
                        "; ".join(sorted(set(now_wide) ^ set(own_wide))))
    return [f"{how} {row!r}: {', '.join(failures)}"] if failures else []


def run_lines(program, lines, files, read_back):
    with run_session.run_folder("keru-brought-") as root:
        config = run_session.first_start_folder(program, root)
        run_session.public_folder(program, root)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        environment = run_session.headless_environment(root, config)
        # The program's public folder is the run's own, where the catalog goes.
        own = run_session.Session()
        own.ini_entries.append(("Program", "Public_directory", "{root}/public"))
        ini = os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME)
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
        run_session.write_ini(ini, master, own, root)
        result = subprocess.run([program], input="".join(line + "\n" for line in lines), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, errors="replace",
                                timeout=280)
        texts = {}
        for name in read_back:
            path = os.path.join(root, name)
            texts[name] = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        return result.stdout, texts


def file_rows(program, rows, firsts=None):
    """Each row as a lens file inserted after surface 2 of the user's lens, with the rows of
    firsts on the brought surface 1."""
    files = {"user.len": USER}
    lines = ["open lens current . user.len no", "file_save_under_quiet lens current . before.len"]
    for k, row in enumerate(rows):
        files[f"b{k}.len"] = BROUGHT.format(row=row, first="\n".join(firsts[k] if firsts else []))
        lines += ["open lens current . user.len no", f"file_insert lens current . b{k}.len {INSERTED_AT}",
                  f"file_save_under_quiet lens current . a{k}.len"]
    return run_lines(program, lines, files, ["before.len"] + [f"a{k}.len" for k in range(len(rows))])


def record_rows(program, rows, firsts=None):
    """Each row as the record of a stock lens inserted after surface 2 of the user's lens,
    with the rows of firsts on its surface 1."""
    records, index, offset = [], [str(len(rows))], 0
    for k, row in enumerate(rows):
        record = (RECORD.format(row=row.replace("; ", ";"), first="".join(";" + r for r in (firsts[k] if firsts else []))) + "\n").encode()
        index.append(f"{offset},{len(record) - 1},1,R{k},40.000,25.40,38.000")
        records.append(record)
        offset += len(record)
    files = {"user.len": USER, "public/bin/lmo/rows.dir": "\n".join(index) + "\n",
             "public/bin/lmo/rows.nam": '1\nR "Row Optics"\n'}
    lines = ["open lens current . user.len no", "file_save_under_quiet lens current . before.len",
             "catalog_lens_search rows"]
    for k in range(len(rows)):
        lines += ["open lens current . user.len no", f"stock_lens_at {INSERTED_AT}", f"R{k}", CTRL_ENTER,
                  f"file_save_under_quiet lens current . a{k}.len"]
    with run_session.run_folder("keru-records-") as scratch:
        path = os.path.join(scratch, "rows.dat")
        with open(path, "wb") as f:
            f.write(b"".join(records))
        with open(path, encoding="latin-1") as f:
            files["public/bin/lmo/rows.dat"] = f.read()
    return run_lines(program, lines, files, ["before.len"] + [f"a{k}.len" for k in range(len(rows))])


# A lens whose surfaces 2 and 3 (rows of their own after their glass and thickness) are
# copied on the lens sheet.
COPIED = """// KERU 22.2.0.1 0 0 0
LEN NEW "copied" 0 4
NXT
RD 100
TH 1
NXT
RD 20
TH 2
GLA N-SF5
{second}
NXT
RD -20
TH 3
{third}
NXT
END 4
"""
# Surfaces 2 and 3 pasted after surface 5 of the user's lens: surface 2 skips to 4, the one
# after the copied ones, which the copy writes and the paste reads counted from the first
# copied surface: the pasted surface 6 skips to 8.
SKIPPING = COPIED.format(second="SKP 4", third="")
PASTED_AFTER = 5


def pasted_skip(program):
    lines = ["open lens current . skipping.len no", "new_lens 0", "\x1bclick cell 3 3", "\x1bkey Space",
             "\x1bkey Shift+Down", "\x1bkey Ctrl+Insert", CTRL_ENTER, "open lens current . user.len no", "new_lens 0",
             f"\x1bclick cell {PASTED_AFTER + 2} 3", "\x1bkey Shift+Insert", CTRL_ENTER,
             "file_save_under_quiet lens current . pasted.len"]
    output, texts = run_lines(program, lines, {"user.len": USER, "skipping.len": SKIPPING}, ["pasted.len"])
    blocks, _ = surfaces_of(texts["pasted.len"] or "")
    carrier = "\n".join(blocks[PASTED_AFTER + 1]) if len(blocks) > PASTED_AFTER + 1 else ""
    if re.search(rf"SKP {PASTED_AFTER + 3}\b", carrier):
        return []
    return [f"pasted SKP: the pasted surface holds\n{carrier}\n{output[-2000:]}"]


# Surface 3 holds the row that names a surface back from it, surface 2 a special aperture.
# Copied with surface 2 and pasted after surface 5 of the user's lens, the row names the
# pasted surface 6 from surface 7; copied alone, it would name the user's surface 5, and
# nothing is pasted.
PASTE_NOTHING = "which names a surface outside the surfaces copied; nothing is pasted"
PASTED_BACK = [
    ("PK GLA -1", 2, r"PK\s+GLA\s+-1\b"),
    ("PK GLA -1", 1, REACHES_OUT),
    ("PK TH -1", 2, r"PK TH\s+-1\b"),
    ("PK TH -1", 1, REACHES_OUT),
    ("APN 1; APK 0 -1 0", 2, r"APK 0 -1 0"),
    ("APN 1; APK 0 -1 0", 1, REACHES_OUT),
    ("GC -1", 2, r"GC\s+-1\b"),
    ("GC -1", 1, REACHES_OUT),
    ("RCO -1", 2, r"RCO -1\b"),
    ("RCO -1", 1, REACHES_OUT),
]


def counted_back(program):
    """COUNTED_BACK brought as a file and as a stock record."""
    failures = []
    for how, bring in (("inserted", file_rows), ("stock record", record_rows)):
        output, texts = bring(program, [case[1] for case in COUNTED_BACK], [case[0] for case in COUNTED_BACK])
        own = len(surfaces_of(texts["before.len"] or "")[0])
        for k, (_, row, expected) in enumerate(COUNTED_BACK):
            blocks, _ = surfaces_of(texts[f"a{k}.len"] or "")
            carrier = "\n".join(blocks[INSERTED_AT + 1]) if len(blocks) > own else ""
            if expected is REACHES_OUT:
                said = re.search(rf"b{k}\.len, line \d+: {re.escape(OUTSIDE)}" if how == "inserted" else
                                 rf"{re.escape(OUTSIDE)}\n[^\n]*part R{k}:", output)
                if len(blocks) != own or not said:
                    failures.append(f"{how} {row!r}: not refused with its reason; the brought surface holds\n{carrier}")
            elif not re.search(expected, carrier):
                failures.append(f"{how} {row!r}: the brought surface holds\n{carrier}\nnot {expected!r}")
    return failures


# A skip of the brought surface 2 past the brought surfaces and their image (surface 3 of the
# brought lens) would land on the user's own surfaces; one back to its own surface or before
# it is no skip the trace takes, and would be dropped without a word: as a file and as a
# stock record, each refuses the surfaces, saying so, and the user's lens is saved as it was.
SKIPS_REFUSED = [
    ("SKP 4", "to their surface 4, past the 2 they hold and their image: it would land on the lens's own surfaces"),
    ("SKP 40", "to their surface 40, past the 2 they hold and their image: it would land on the lens's own surfaces"),
    ("SKP 1", "skip from their surface 2 back to their surface 1: a skip goes on to a later surface"),
    ("SKP 2", "skip from their surface 2 back to their surface 2: a skip goes on to a later surface"),
    ("SKP -1", "skip from their surface 2 back to their surface -1: a skip goes on to a later surface"),
]


def skips_refused(program):
    failures = []
    rows = [row for row, _ in SKIPS_REFUSED]
    for how, bring in (("inserted", file_rows), ("stock record", record_rows)):
        output, texts = bring(program, rows)
        before = (texts["before.len"] or "").split("\n", 1)[-1]
        for k, (row, said) in enumerate(SKIPS_REFUSED):
            after = (texts[f"a{k}.len"] or "").split("\n", 1)[-1]
            if after != before or said not in output:
                failures.append(f"{how} {row!r}: not refused with {said!r}, the lens kept:\n{after}\n{output[-1500:]}")
    return failures


def pasted_back(program):
    """PASTED_BACK: each copied lens's last one or two surfaces pasted after the user's
    surface 5, in one run."""
    files = {"user.len": USER}
    lines = []
    for k, (row, copied, _) in enumerate(PASTED_BACK):
        files[f"back{k}.len"] = COPIED.format(second="APN 1\nAY1 0 4", third=row.replace("; ", "\n"))
        lines += [f"open lens current . back{k}.len no", "new_lens 0", f"\x1bclick cell {5 - copied} 3", "\x1bkey Space"]
        lines += ["\x1bkey Shift+Down"] * (copied - 1)
        lines += ["\x1bkey Ctrl+Insert", CTRL_ENTER, "open lens current . user.len no", "new_lens 0",
                  f"\x1bclick cell {PASTED_AFTER + 2} 3", "\x1bkey Shift+Insert", CTRL_ENTER,
                  f"file_save_under_quiet lens current . p{k}.len"]
    output, texts = run_lines(program, lines, files, [f"p{k}.len" for k in range(len(PASTED_BACK))])
    own = USER.count("\nNXT")
    failures = []
    for k, (row, copied, expected) in enumerate(PASTED_BACK):
        blocks, _ = surfaces_of(texts[f"p{k}.len"] or "")
        carrier = "\n".join(blocks[PASTED_AFTER + copied]) if len(blocks) > PASTED_AFTER + copied else ""
        # What the paste said: the output from the save before it to its own.
        said = output.split(f"p{k - 1}.len")[-1].split(f"p{k}.len")[0]
        if expected is REACHES_OUT:
            if len(blocks) != own + 1 or OUTSIDE not in said or PASTE_NOTHING not in said:
                failures.append(f"pasted {row!r} alone: not refused; the pasted surface holds\n{carrier}\n{said[-1500:]}")
        elif not re.search(expected, carrier):
            failures.append(f"pasted {row!r} with the surface before it: the pasted surface holds\n{carrier}"
                            f"\nnot {expected!r}\n{said[-1500:]}")
    return failures


# How many row kinds each way brings in: the rows of the surface, and from a file the other
# lens's own data and the rows that warn and drop a solve.
BROUGHT_IN = {"inserted": 160, "stock record": 129}
# The areas of the command table (its source files) that hold no lens row: their commands'
# rows are refused, never brought.
NO_LENS_ROWS = {"drawing.ccl", "graphics.ccl", "image.ccl", "language.ccl", "lens_data.ccl", "paraxial.ccl",
                "plots.ccl", "raytrace.ccl", "shell.ccl", "system.ccl", "system_core.ccl", "text.ccl"}
# A row's verdict brought each way: ("brought",), ("no lens row",), ("outside",) for a row
# that reaches surfaces by their numbers, ("lacks its value",), ("not surfaces",) for a row a
# stock record may not hold, ("refused", reason) for a row that does not read or fails, with
# the compiler's or its own reason, or ("said", text) for anything else.
TAKEN = ("brought",)
NO_ROW = ("no lens row",)
LACKS = ("lacks its value",)
NOT_SURFACES = ("not surfaces",)
OUTSIDE_VERDICT = ("outside",)
# A skip written with the number of its own surface or one before it (SKP 1 on surface 2).
SKIPS_BACK = ("skips back",)
SKIPS_BACK_SAID = re.compile(r"^The surfaces brought in skip from their surface \d+ back to their surface", re.M)
# (as a file, as a stock record): the kind of row that gives them. A row refused both ways
# must give the same reason both ways (the kind "refused with its reason").
KINDS = {
    (TAKEN, TAKEN): "a row of the surface",
    (TAKEN, NOT_SURFACES): "the other lens's own data",
    (OUTSIDE_VERDICT, NOT_SURFACES): "a row that names surfaces by their numbers",
    (NO_ROW, NO_ROW): "no lens row",
    (LACKS, NO_ROW): "a row that lacks its value",
    (LACKS, NOT_SURFACES): "a row that lacks its value",
    (SKIPS_BACK, SKIPS_BACK): "a skip back, which the trace would drop",
}
REFUSED_KIND = "refused with its reason"
# Rows that start or end the lens or a block, or make a surface the brought lens's count
# does not hold: (what a file says, a stock record's verdict).
FRAME_ROWS = {
    'LEN new "x" 1.5 2': (r"^a second LEN NEW row", NOT_SURFACES),
    "END": (r"^a row of a surface after the lens's END row", NOT_SURFACES),
    "END 1": (r"^a row of a surface after the lens's END row", NOT_SURFACES),
    "NXT": (r"holds 4 surfaces, but its LEN NEW row says 3", TAKEN),
    # The block's END row after it takes no number in the block.
    "OPE new 2": (r"^END is given more values than it takes$", NOT_SURFACES),
    "VAR new 2": (r"^END is given more values than it takes$", NOT_SURFACES),
}
FILE_REFUSED = re.compile(r"b\d+\.len, line \d+: (.*?); the file (?:is damaged and )?(?:is )?not read\.$", re.M)
FILE_NO_ROW = "a lens file holds only lens rows with plain values"
RECORD_REFUSED = re.compile(r"part R\d+: the record holds (.*)$", re.M)
RECORD_NOT_SURFACES = ", which is no row of a surface"
RECORD_UNREAD = ", which does not read as a lens row, and nothing is inserted: "
RECORD_NO_ROW = ", which is no lens row that runs"
RECORD_FAILED = re.compile(r"^Error in \w+: \n(.*?)\.?\n", re.M)


def said_after(output, line):
    """What the program said after the typed line, up to the next one."""
    return output.split(f"> {line}\n", 1)[-1].split("\n> ", 1)[0] if f"> {line}\n" in output else ""


def file_verdict(output, k):
    said = said_after(output, f"file_insert lens current . b{k}.len {INSERTED_AT}")
    if re.search(rf"b{k}\.len inserted\.$", said, re.M):
        return TAKEN
    if SKIPS_BACK_SAID.search(said):
        return SKIPS_BACK
    refused = FILE_REFUSED.search(said)
    if not refused:
        return ("said", said.strip())
    reason = refused.group(1)
    return {FILE_NO_ROW: NO_ROW, OUTSIDE: OUTSIDE_VERDICT, "the row lacks its value": LACKS}.get(reason,
                                                                                               ("refused", reason))


def record_verdict(output, k):
    said = said_after(output, f"R{k}")
    if re.search(rf"^Lens R{k} inserted\.$", said, re.M):
        return TAKEN
    if SKIPS_BACK_SAID.search(said):
        return SKIPS_BACK
    refused = RECORD_REFUSED.search(said)
    holds = refused.group(1) if refused else ""
    if RECORD_NOT_SURFACES in holds:
        return NOT_SURFACES
    if RECORD_UNREAD in holds:
        return ("refused", holds.split(RECORD_UNREAD, 1)[1].rstrip("."))
    if RECORD_NO_ROW not in holds:
        return ("said", said.strip())
    # A row that ran and failed says why before the record is called damaged.
    failed = RECORD_FAILED.search(said)
    return ("refused", failed.group(1)) if failed else NO_ROW


def row_kind(row, as_file, as_record):
    if row in FRAME_ROWS:
        words, record = FRAME_ROWS[row]
        said = as_file[1] if as_file[0] in ("said", "refused") else ""
        return "a row of the lens's frame" if re.search(words, said) and as_record == record else None
    if as_file[0] == as_record[0] == "refused" and as_file[1] == as_record[1]:
        return REFUSED_KIND
    return KINDS.get((as_file, as_record))


def kind_problems(commands, verdicts):
    """Each row's verdicts against what its kind must give, and the rows brought counted."""
    problems = []
    by_name = {}
    for _, name, fields in commands:
        by_name.setdefault(re.sub(r"_[lxov]$", "", name).upper(), []).append((fields["source"], "result" in fields))
    for row in sorted(verdicts["inserted"]):
        as_file, as_record = verdicts["inserted"][row], verdicts["stock record"].get(row)
        kind = row_kind(row, as_file, as_record)
        name = row.split()[0]
        if kind is None:
            problems.append(f"{row!r}: brought as a file {as_file}, as a stock record {as_record}: no kind of row "
                            f"gives these")
            continue
        known = by_name.get(name, by_name.get(name.rstrip("1"), []))
        if not known and not (kind == REFUSED_KIND and as_file[1] == f"Unknown name: {name}"):
            problems.append(f"{row!r} names no command, and is not refused as an unknown name: {as_file}")
        functions = [source for source, result in known if result]
        if known and len(functions) == len(known) and kind not in (REFUSED_KIND, "no lens row"):
            problems.append(f"{row!r} calls a function, which is no lens row, but is {kind}")
        if known and all(source in NO_LENS_ROWS for source, _ in known) and kind not in (REFUSED_KIND, "no lens row"):
            problems.append(f"{row!r} is of the area {known[0][0]}, which holds no lens row, but is {kind}")
    for how, count in BROUGHT_IN.items():
        brought = sum(1 for verdict in verdicts[how].values() if verdict == TAKEN)
        if brought != count:
            problems.append(f"{how}: {brought} row kinds brought in, not {count}")
    return problems


def chunks(items, size):
    return [items[k:k + size] for k in range(0, len(items), size)]


def run_table(program, how, bring, rows):
    output, texts = bring(program, rows)
    before = texts["before.len"]
    if before is None:
        return [f"{how}: the user's lens was not written\n{output[-3000:]}"], {}
    failures = []
    verdict = file_verdict if how == "inserted" else record_verdict
    verdicts = {}
    for k, row in enumerate(rows):
        failures += check(before, texts[f"a{k}.len"], row, how)
        verdicts[row] = verdict(output, k)
        grew = texts[f"a{k}.len"] and len(surfaces_of(texts[f"a{k}.len"])[0]) > len(surfaces_of(before)[0])
        if grew != (verdicts[row] == TAKEN):
            failures.append(f"{how} {row!r}: the lens {'grew' if grew else 'did not grow'}, but the program said "
                            f"{verdicts[row]}")
    return failures, verdicts


def main():
    program = os.path.abspath(sys.argv[1])
    descriptors, lists, commands = ccl_tables()
    rows = sorted({row_of(c, descriptors, lists) for c in commands})
    failures = []
    verdicts = {"inserted": {}, "stock record": {}}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = [(how, pool.submit(run_table, program, how, bring, part))
                for how, bring in (("inserted", file_rows), ("stock record", record_rows))
                for part in chunks(rows, 150)]
        for how, done in runs:
            found, said = done.result()
            failures += found
            verdicts[how].update(said)
    failures += kind_problems(commands, verdicts)
    # The rows that name surfaces by their numbers land on the brought surfaces.
    for how, bring, column in (("inserted", file_rows, 2), ("stock record", record_rows, 3)):
        _, texts = bring(program, [named[1] for named in SURFACE_NAMED], [named[0] for named in SURFACE_NAMED])
        for k, named in enumerate(SURFACE_NAMED):
            blocks, _ = surfaces_of(texts[f"a{k}.len"] or "")
            carrier = "\n".join(blocks[INSERTED_AT + 1]) if len(blocks) > INSERTED_AT + 1 else ""
            if named[column] and not re.search(named[column], carrier):
                failures.append(f"{how} {named[1]!r}: the brought surface holds\n{carrier}\nnot {named[column]!r}")
    failures += pasted_skip(program)
    failures += counted_back(program)
    failures += pasted_back(program)
    failures += skips_refused(program)
    brought = {how: sum(1 for verdict in said.values() if verdict == TAKEN) for how, said in verdicts.items()}
    print(f"{len(rows)} row kinds; brought in: {brought['inserted']} as a file, {brought['stock record']} as a stock "
          f"record")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
