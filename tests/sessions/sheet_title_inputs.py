#!/usr/bin/env python3
"""What is typed on the lens sheet's title cell is the title: a number, an expression, a
name the command language knows, a command (which must not run), quotes, ';', '//', a line
longer than the title holds, an empty line, control bytes, bytes that are no UTF-8; with
the sheet opened outside lens entry and inside LEN ... END. After each the sheet is closed,
the lens listed (its title line and its surfaces), saved and opened again: the title is
the one expected, the surfaces are the sample's as they were, and the lens read back lists
the same title.

The expected title is the line as a text cell takes it: without the blanks around it, a
quote pair around the whole text being no part of it (as in LEN NEW "Doublet"). A line longer
than the title's 32 bytes is refused with its length, and the title stays the sample's: cut, it
would become another title.

Usage: sheet_title_inputs.py <kerugui>
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

# (what is typed, the title expected)
ROWS = [
    (b"3.5", b"3.5"),
    (b"2*3", b"2*3"),
    (b"pi", b"pi"),
    (b"sqrt(4)", b"sqrt(4)"),
    (b"-1e400", b"-1e400"),
    (b"TH 5", b"TH 5"),
    (b"TH 5; TH 6", b"TH 5; TH 6"),
    (b"open lens current . triplet.len", b"open lens current . triplet.len"),
    (b"LEN NEW", b"LEN NEW"),
    (b'LEN NEW "z"', b'LEN NEW "z"'),
    (b"END", b"END"),
    (b"*TH 5", b"*TH 5"),
    (b"Cooke; f/4", b"Cooke; f/4"),
    (b"2 // note", b"2 // note"),
    (b"x // y", b"x // y"),
    (b'"Quoted"', b"Quoted"),
    (b'the "best" one', b'the "best" one'),
    (b"  blanks around  ", b"blanks around"),
    (b"1234567890123456789012345678901234567890", b"Triplet"),
    (b"TH 5 12345678901234567890123456789012345", b"Triplet"),
    (b"tab\there", b"tab\there"),
    # The command line takes no control byte but the tab: the line typed holds none.
    (b"bell\x07", b"bell"),
    # A NUL byte: the line is refused whole, the title stays the sample's.
    (b"ti\x00tle", b"Triplet"),
    (b"", b""),
    (b"caf\xe9 cr\xe8me", b"caf\xe9 cr\xe8me"),
    (b"Objektiv f\xc3\xbcr", b"Objektiv f\xc3\xbcr"),
    # Words that begin or end in a letter beyond ASCII: the letter's bytes are no blanks.
    ("ü".encode(), "ü".encode()),
    ("üa".encode(), "üa".encode()),
    ("ab üü".encode(), "ab üü".encode()),
    ("Ø 50".encode(), "Ø 50".encode()),
    # Longer by a letter of two bytes, as a text the sheet takes and as a line the command
    # language reads (a comment after 2*3): refused, never cut in front of the letter.
    ("abcdefghijklmnopqrstuvwxyz12345üü".encode(), b"Triplet"),
    ("2*3 // abcdefghijklmnopqrstuvwxü".encode(), b"Triplet"),
]
KEY = b"\x1bkey "
# What the title holds: 32 bytes.
TITLE_BYTES = 32
MARK = b'printf "@@ row %d\\n"'


# Where the sheet is opened: the lines before it and after it. Inside LEN ... END the line
# typed on the title must not end the entry, nor run as one of its rows.
STATES = {"outside": ([], []), "inside LEN ... END": ([b"LEN"], [b"END"])}


def typed(index, text, state):
    """One row: the sample opened, its sheet opened with the cursor on the title, the text
    typed, the sheet closed, the lens listed, saved, opened again and listed."""
    name = b"title%d.len" % index
    lead, tail = STATES[state]
    return ([b"open lens current . triplet.len no"] + lead +
            [b'new_lens 0, 1, 0, ""', b"\x1bclick heading 2 8", text, KEY + b"Ctrl+Enter"] + tail +
            [MARK % index, b"list_surfaces_radius", b"file_save_under_quiet lens current . " + name,
             b"open lens current . " + name + b" no", MARK % (index + 1000), b"list_surfaces_radius"])


def listing(output, index):
    """The title line and the surface rows listed after a mark."""
    part = output.split(b"@@ row %d\n" % index, 1)[-1].split(b"> ", 2)
    lines = part[1].split(b"\n") if len(part) > 1 else []
    if len(lines) < 3 or lines[1] != b"SURFACE DATA (RADII)":
        return None, []
    return lines[2], [line for line in lines[3:] if line.strip()]


def saved_title(text):
    """The title of a saved lens's LEN NEW row, its escaped quotes read."""
    row = next((line for line in text.split(b"\n") if line.startswith(b"LEN NEW ")), b"")
    if not row.startswith(b'LEN NEW "'):
        return None
    title, i = b"", len(b'LEN NEW "')
    while i < len(row) and row[i:i + 1] != b'"':
        if row[i:i + 1] == b"\\":
            i += 1
        title += row[i:i + 1]
        i += 1
    return title


def main():
    program = os.path.abspath(sys.argv[1])
    cases = [(text, title, state) for state in STATES for text, title in ROWS]
    lines = [line for index, (text, _, state) in enumerate(cases) for line in typed(index, text, state)] + [b"quit"]
    # The sample listed before any row, for its surfaces.
    lines = [b"open lens current . triplet.len no", MARK % 9999, b"list_surfaces_radius"] + lines
    with run_session.run_folder("keru-title-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        environment = run_session.headless_environment(root, config)
        environment["KERU_BOX_ANSWERS"] = "no"
        output = subprocess.run([program], input=b"".join(line + b"\n" for line in lines), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=240).stdout
        saved = []
        for index in range(len(cases)):
            path = os.path.join(root, "title%d.len" % index)
            saved.append(open(path, "rb").read() if os.path.exists(path) else b"")
    _, sample = listing(output, 9999)
    failures = []
    for index, (text, title, state) in enumerate(cases):
        shown, surfaces = listing(output, index)
        reread, reread_surfaces = listing(output, index + 1000)
        said = output.split(b"@@ row %d\n" % index, 1)[0].rsplit(b"new_lens 0, 1", 1)[-1]
        problems = []
        written = saved_title(saved[index])
        if written != title:
            problems.append(f"the title saved is {written!r}, not {title!r}")
        if shown is None or reread != shown:
            problems.append(f"listed, the title is {shown!r}, read back {reread!r}")
        if not sample or surfaces[1:] != sample[1:] or reread_surfaces[1:] != sample[1:]:
            problems.append("the surfaces differ from the sample's")
        if (b"bytes and the cell holds 32: nothing is entered." in said) != (len(text.strip(b" ")) > TITLE_BYTES):
            problems.append("a text refused without a word, or one taken with one")
        if (b"\x00" in text) != (b"may not hold a NUL byte" in said):
            problems.append("a NUL byte refused without its word, or a word without one")
        if problems:
            failures.append(f"{text!r} typed on the title, {state}: " + "; ".join(problems) + "\n" + said.decode("utf-8", "replace"))
    if failures:
        failures.append("---- whole transcript ----\n" + output.decode("utf-8", "replace"))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
