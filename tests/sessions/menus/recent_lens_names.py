#!/usr/bin/env python3
"""The recent lenses of the File menu come from the settings file, which another program or
a damaged disk may have written. Each row writes such names into MRU_file_1.. of a first
start's settings, opens a lens (which moves them one slot down), then lists the menu and
chooses the slot. The name shows as plain text on one line (a control byte or a byte that is
not UTF-8 as \\xNN, '&' as itself, a long name cut to its end behind "..."); choosing it
opens exactly that file or says why not, and a refused choice leaves the lens in memory as
it was: saved again, it is the same file byte for byte.

Usage: recent_lens_names.py <kerugui>
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(HERE), "lensentry", "triplet.len")
NOT_KEPT = (rb"The name .* holds a line end or another control character, which the settings cannot keep; the file "
            rb"is not opened\. Rename it first\.")
LONG = b"x" * 200 + b".len"


def escaped(name):
    """The name as a user reads it, worked out here: printable ASCII and UTF-8 letters as they
    are, every other byte as \\xNN."""
    shown = ""
    for ch in name.decode("utf-8", "surrogateescape"):
        if " " <= ch <= "~" or (ord(ch) >= 0xA0 and not 0xDC80 <= ord(ch) <= 0xDCFF):
            shown += ch
        else:
            shown += "".join(f"\\x{b:02X}" for b in ch.encode("utf-8", "surrogateescape"))
    return shown


# (row, names written into MRU_file_1.. ({root} the run folder), files made in the run folder
# (name, "lens" or "text"), the slot chosen, what the slot shows (None: the name escaped;
# {root} the run folder),
# what choosing it says (a pattern; None: the slot is greyed and cannot be chosen), whether
# the lens it names is then the lens in memory (or the name it is read as))
ROWS = [
    ("mnemonic mark", [b"{root}/R&D.len"], [(b"R&D.len", "lens")], 2, None, rb"Lens opened from {root}/R&D\.len\.",
     True),
    ("format directives", [b"{root}/%s%n%x.len"], [(b"%s%n%x.len", "lens")], 2, None,
     rb"Lens opened from {root}/%s%n%x\.len\.", True),
    ("tab", [b"{root}/a\tb.len"], [(b"a\tb.len", "lens")], 2, None, NOT_KEPT, False),
    ("carriage return", [b"{root}/a\rb.len"], [(b"a\rb.len", "lens")], 2, None, NOT_KEPT, False),
    ("terminal escapes", [b"{root}/\x1b]0;owned\x07\x1b[2J.len"], [(b"\x1b]0;owned\x07\x1b[2J.len", "lens")], 2,
     None, NOT_KEPT, False),
    # A name is bytes: the byte that is not UTF-8 names the file that holds it, not the file
    # of the Latin-1 letter it would be in a Windows code page, and shows as \xNN.
    ("byte that is not UTF-8", [b"{root}/lat\xe9.len"], [(b"lat\xe9.len", "lens"), (b"lat\xc3\xa9.len", "lens")], 2,
     None, rb"Lens opened from {root}/lat\\xE9\.len\.", True),
    # Quotes, a command separator and a comment mark are characters of the name, not of a
    # command line; a doubled slash names the same file.
    ("quotes and command separators", [b'{root}/a" ; quit ; ".len'], [(b'a" ; quit ; ".len', "lens")], 2, None,
     rb'Lens opened from {root}/a" ; quit ; "\.len\.', True),
    ("comment mark", [b"{root}//cm.len"], [(b"cm.len", "lens")], 2, None, rb"Lens opened from {root}/cm\.len\.",
     "{root}/cm.len"),
    ("UTF-8 letters", [b"{root}/caf\xc3\xa9.len"], [(b"caf\xc3\xa9.len", "lens")], 2, None,
     rb"Lens opened from {root}/caf\xc3\xa9\.len\.", True),
    # A line end ends the setting: its second half is a line of its own that no key names.
    ("line end", [b"{root}/gone\nlost.len"], [], 2, "{root}/gone", rb"Error in open", False),
    ("too long for a menu", [b"{root}/" + LONG], [(LONG, "lens")], 2, "..." + "x" * 65 + ".len",
     rb"Lens opened from {root}/x+\.len\.", True),
    # Longer than a setting is read: the slot is left empty.
    ("thousands of characters", [b"{root}/" + b"x" * 3000 + b".len"], [], 2, "", None, False),
    ("not a lens file", [b"{root}/notes.len"], [(b"notes.len", "text")], 2, None, rb"is not a lens file", False),
    ("a folder", [b"{root}"], [], 2, None, rb"Error in open", False),
    ("missing file", [b"{root}/gone.len"], [], 2, None, rb"Error in open", False),
    ("empty entry", [b"", b"{root}/next.len"], [(b"next.len", "lens")], 2, "", None, False),
    ("duplicate entries", [b"{root}/dup.len", b"{root}/dup.len"], [(b"dup.len", "lens")], 3, None,
     rb"Lens opened from {root}/dup\.len\.", True),
]


def write_recent(ini, names):
    """The settings file with the names as its recent lenses, byte for byte."""
    with open(ini, "rb") as f:
        lines = [l for l in f.read().split(b"\n") if not l.startswith(b"MRU_file_")]
    at = lines.index(b"[Program]") + 1
    lines[at:at] = [b"MRU_file_%d=%s" % (k + 1, name) for k, name in enumerate(names)]
    with open(ini, "wb") as f:
        f.write(b"\n".join(lines))


def run(program, row):
    name, recent, files, slot, shown, says, opens = row
    with run_session.run_folder("keru-recent-") as root:
        config = run_session.first_start_folder(program, root)
        broot = root.encode()
        shutil.copy(FIXTURE, os.path.join(root, "triplet.len"))
        for file, kind in files:
            if kind == "lens":
                shutil.copy(FIXTURE, os.path.join(broot, file))
            else:
                with open(os.path.join(broot, file), "w") as f:
                    f.write("Notes on the design, not a lens.\n")
        names = [n.replace(b"{root}", broot) for n in recent]
        write_recent(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), names)
        item = f"File/{slot} " + (escaped(names[slot - 2]) if shown is None else shown.replace("{root}", root))
        typed = ["open lens current . triplet.len yes", "file_save_copy before.len", "\x1bmenus",
                 "\x1bmenu " + item, 'printf "lens in memory %s\\n", str_pref(lfil)', "file_save_copy after.len"]
        completed = subprocess.run([program], input="".join(l + "\n" for l in typed).encode(), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, cwd=root,
                                   env=run_session.headless_environment(root, config), timeout=240)
        output = completed.stdout
        text = output.decode("utf-8", "backslashreplace")
        failures = []
        if completed.returncode != 0:
            failures.append(f"exit code {completed.returncode}")
        if "Exception Caught" in text:
            failures.append("an exception was reported")
        listed = [l[5:] for l in text.splitlines() if l.startswith("menu File/")]
        wanted = item + (" (grey)" if says is None else "")
        if wanted not in listed:
            failures.append(f"the File menu does not list {wanted!r}: {listed}")
        if says is not None and not re.search(says.replace(b"{root}", re.escape(broot)), output):
            failures.append(f"choosing {item!r} does not say {says!r}")
        held = (opens.replace("{root}", root).encode() if isinstance(opens, str) else names[slot - 2] if opens
                else broot + b"/triplet.len")
        # Long lines of the text window wrap.
        if b"lens in memory " + held + b"> file_save_copy" not in output.replace(b"\n", b""):
            failures.append(f"the lens in memory is not {held!r} after the choice")
        if not opens:
            with open(os.path.join(root, "before.len"), "rb") as a, open(os.path.join(root, "after.len"), "rb") as b:
                if a.read() != b.read():
                    failures.append("the lens in memory changed with a refused choice")
        if failures:
            return [f"{name}: {'; '.join(failures)}\n{text}"]
    return []


if __name__ == "__main__":
    sys.exit(run_session.run_rows(ROWS, run))
