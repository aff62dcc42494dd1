#!/usr/bin/env python3
"""A name the user gives, printed in a message (the subject of an error: a file, a folder,
a help topic, a script section, a glass, a command, a variable), is shown so that no byte
of it can break the message or the screen: a byte that is not part of a UTF-8 character
and a control byte (a tab, U+0080 to U+009F too) as \\xNN, every UTF-8 character whole.

Each row is a kind of subject typed with one kind of name, in one headless run per kind: the
messages after each typed line must be UTF-8 text without a control byte but the line ends,
and where the kind names the subject, it must hold the name in the form worked out here,
apart from the program.

Usage: shown_subjects.py <kerugui>
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

# (what, the name as typed inside quotes, the name the program takes)
NAMES = [
    ("plain", b"plain", b"plain"),
    ("quotes", b'q\\"x', b'q"x'),
    (";", b"a;b", b"a;b"),
    ("//", b"a//b", b"a//b"),
    ("tab", b"t\tb", b"t\tb"),
    ("control byte", b"c\x01d", b"c\x01d"),
    ("terminal escape", b"t\x1b[7mb", b"t\x1b[7mb"),
    ("C1 control character", b"c\xc2\x9bd", b"c\xc2\x9bd"),
    ("not UTF-8", b"n\xffu", b"n\xffu"),
    ("a cut multibyte character", b"cut\xe2\x82", b"cut\xe2\x82"),
    ("UTF-8 letters", "Öffnung µ".encode(), "Öffnung µ".encode()),
    ("very long", b"L" * 80 + "Ä".encode() * 60, b"L" * 80 + "Ä".encode() * 60),
]


def folder_path(name):
    return b"{root}/" + name.replace(b"//", b"/")


# (kind, the line typed with {n} for the name, lines typed before, the subject the message
# shows for a name the program took, or None where the scanner stops at the first byte that
# cannot be in a name and the subject is only part of it)
KINDS = [
    ("lens file", b'open lens current . "{n}" yes', [], lambda n: folder_path(n) + b".len"),
    ("file to delete", b'file_delete lens current . "{n}"', [], lambda n: folder_path(n) + b".len"),
    ("folder", b'cd 1, "{n}"', [], folder_path),
    ("help topic", b'help_topic "{n}"', [], lambda n: n),
    ("script section", b'scp "{n}"', [], lambda n: n),
    ("script file", b'scp "sec:{n}"', [], lambda n: n + b".scp"),
    ("glass", b'GLA "{n}"', [b'LEN NEW "x"', b"NXT"], lambda n: glass_field(n)),
    ("command", b"{n}", [], None),
    ("variable", b'printf "%d" {n}', [], None),
]


def glass_field(name):
    """A glass name as its field of ten bytes holds it: a character the cut would halve left
    out whole, ASCII letters made capitals, blanks at the end dropped."""
    if len(name) > 10:
        cut = 10
        while cut > 0 and 0x80 <= name[cut] < 0xC0:
            cut -= 1
        name = name[:cut]
    return bytes(c - 32 if 0x61 <= c <= 0x7A else c for c in name).rstrip(b" ")


def shown(name):
    """The shown form: printable ASCII and whole UTF-8 characters from U+00A0 up as they
    are, any other byte as \\xNN."""
    out = ""
    k = 0
    while k < len(name):
        c = name[k]
        if 0x20 <= c < 0x7F:
            out += chr(c)
            k += 1
            continue
        for length in (2, 3, 4):
            try:
                character = name[k:k + length].decode("utf-8")
            except UnicodeDecodeError:
                continue
            if len(character) == 1 and ord(character) >= 0xA0:
                out += character
                k += length
                break
        else:
            out += "\\x%02X" % c
            k += 1
    return out


def replies(output):
    """What the program wrote after each typed line, in order."""
    parts = []
    for line in output.split(b"\n"):
        if line.startswith(b"> "):
            parts.append([])
        elif parts:
            parts[-1].append(line)
    return parts


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    for kind, typed, before, subject in KINDS:
        lines = before + [typed.replace(b"{n}", name) for _, name, _ in NAMES]
        with run_session.run_folder("keru-subjects-") as root:
            config = run_session.first_start_folder(program, root)
            environment = run_session.headless_environment(root, config)
            result = subprocess.run([program], input=b"".join(line + b"\n" for line in lines),
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, env=environment,
                                    timeout=120)
            output = result.stdout.replace(root.encode(), b"{root}")
        answers = replies(output)[len(before):]
        for (what, _, taken), reply in zip(NAMES, answers):
            text = b"\n".join(reply)
            problems = []
            try:
                decoded = text.decode("utf-8")
            except UnicodeDecodeError:
                decoded = None
                problems.append("a byte that is not UTF-8")
            if decoded is not None and any(ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) < 0xA0 for c in decoded):
                problems.append("a control byte")
            if not reply or not any(reply):
                problems.append("no message")
            elif subject and decoded is not None and shown(subject(taken)) not in decoded:
                problems.append(f"no {shown(subject(taken))!r}")
            if problems:
                failures.append(f"{kind}, {what}: {', '.join(problems)}\n{text.decode('utf-8', 'backslashreplace')}")
        if len(answers) != len(NAMES):
            failures.append(f"{kind}: {len(answers)} replies for {len(NAMES)} lines\n" +
                            output.decode("utf-8", "backslashreplace"))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
