#!/usr/bin/env python3
"""A typed command that writes a file under a name the user gives asks "<path> exists.
Replace it?" before it takes the place of a file that is there, as the save dialogs do; a
procedure writes where it was written to write, unasked. Headless with no answer keeps
the file.

Each run is one command (the lens saves under a name, the CAD exports, a text window or a
picture printed to a file, the HPGL plot) and one answer (Yes, No, or none) over every kind
of target: a new name, an existing file, existing files whose names hold a quote, a ';', a
'//' or a byte that is not UTF-8, a folder of that name, a new and an existing file in a
folder the user may not write, and a file its owner made read-only (the run is as user
nobody). The row holds when the question was asked for exactly the existing plain files,
named each in a readable form, and every file afterwards is what the answers let through:
written after Yes where it can be, byte for byte as before otherwise. More rows: a
procedure's and a script section's save and export over existing files ask nothing (the
section also when a typed `execute` runs it), while a save typed through `execute` asks;
an export killed half-way through its write (the file-size limit) leaves the old file
whole; the lens's own file made read-only is kept by a save, a save of a copy and the save
question's Yes, and another read-only file by a Yes to its replace question, each saying why,
run as nobody and as root alike.

Usage: typed_replace_questions.py <kerugui>
"""
import os
import resource
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

OLD = b"bytes of the file that was there\n"
OPEN = b"open lens current . triplet.len yes"
QUESTION = b" exists. Replace it? [Yes/No] -> "

# The command as typed, with {n} for the name as typed, and the extension of its files. Texts
# and pictures go to the text folder: their names are typed with the run folder. (The settings
# keep a lens file's name, which becomes the current lens file, byte for byte.)
COMMANDS = [
    ("file_save_under", b'file_save_under lens current . "{n}"', b".len"),
    ("file_save_under_quiet", b'file_save_under_quiet lens current . "{n}"', b".len"),
    ("file_save_copy", b'file_save_copy "{n}"', b".len"),
    ("export_dxf", b'export_dxf 2, 0, 0, 0, 0, 0, "{n}"', b".dxf"),
    ("export_iges", b'export_iges 4, 0, 0, 0, 0, "{n}"', b".igs"),
    ("export_step", b'export_step 0, "{n}"', b".stp"),
    ("print_text_window", b'print_text_window 1, 0, "{root}/{n}"', b".txt"),
    ("print_graphics_window", b'print_graphics_window 1 0 "{root}/{n}"', b".png"),
    ("gfx_hpgl_file", b'gfx_hpgl_file "{root}/{n}"', b".hgl"),
]
# A picture needs a window that shows one, a printed text window a line in it.
DRAWN = [b"draw_lens", b'printf "a line to print\\n"']

# The targets: the name as typed, the file's name on disk (without the extension), what is
# there before, and the shown form of the path's name in the question.
TARGETS = [
    ("new name", b"fresh", b"fresh", None, None),
    ("existing file", b"old", b"old", "file", b"old"),
    ("name with a quote", b'q\\"x', b'q"x', "file", b'q"x'),
    ("name with ;", b"a;b", b"a;b", "file", b"a;b"),
    ("name with // inside", b"sub//in", b"sub/in", "file", b"sub/in"),
    ("name not UTF-8", b"n\xff", b"n\xff", "file", b"n\\xFF"),
    ("folder of that name", b"dir", b"dir", "folder", None),
    ("new file in a read-only folder", b"ro/fresh", b"ro/fresh", None, None),
    ("existing file in a read-only folder", b"ro/old", b"ro/old", "file", b"ro/old"),
    ("read-only file", b"shut", b"shut", "file", b"shut"),
]


def prepare(root, extension):
    os.makedirs(os.path.join(root, "ro"))
    os.makedirs(os.path.join(root, "sub"))
    for _, _, disk, before, _ in TARGETS:
        path = os.path.join(root.encode(), disk + extension)
        if before == "file":
            with open(path, "wb") as f:
                f.write(OLD)
            if disk == b"shut":
                os.chmod(path, 0o444)
        elif before == "folder":
            os.makedirs(path)


def run(program, lines, boxes, extension, fixtures=(), limit=None, shut=(), user="nobody"):
    """One headless run as the user, the files named in shut made read-only: its exit
    code, its output ({root} for the run folder) and the bytes of every target and of
    triplet.len afterwards (None missing, "folder" a folder)."""
    with run_session.run_folder("keru-replace-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        for name, folder in fixtures:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            shutil.copy(os.path.join(HERE, "lensfiles", name), os.path.join(root, folder, name))
        prepare(root, extension)
        for name in shut:
            os.chmod(os.path.join(root, name), 0o444)
        command = [program] if user == "root" else run_session.as_user(user, root, ["ro"], [program])
        limited = (lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))) if limit else None
        code, output = run_session.run_prepared(program, root, config, lines, boxes, command=command,
                                                preexec_fn=limited)
        after = {b"triplet": open(os.path.join(root, "triplet.len"), "rb").read()}
        for _, _, disk, _, _ in TARGETS:
            path = os.path.join(root.encode(), disk + extension)
            after[disk] = "folder" if os.path.isdir(path) else open(path, "rb").read() if os.path.exists(path) else None
        return code, output, after


def check_table(program):
    failures = []
    for what, typed, extension in COMMANDS:
        for answer in ("yes", "no", None):
            lines = [OPEN] + DRAWN + [typed.replace(b"{n}", name + extension) for _, name, _, _, _ in TARGETS]
            asking = [t for t in TARGETS if t[3] == "file"]
            boxes = ";".join([answer] * len(asking)) if answer else None
            _, output, after = run(program, lines, boxes, extension)
            problems = []
            asked = [line for line in output.splitlines() if QUESTION in line]
            expected = [b"KERU: {root}/" + t[4] + extension + QUESTION + (answer or "no").capitalize().encode()
                        for t in asking]
            if asked != expected:
                problems.append(f"questions {asked}, not {expected}")
            for target, _, disk, before, _ in TARGETS:
                now = after[disk]
                refused = disk.startswith(b"ro/") or disk == b"shut" or before == "folder"
                if before == "folder":
                    wanted = "folder"
                elif refused or (before == "file" and answer != "yes"):
                    wanted = OLD if before == "file" else None
                else:
                    wanted = "written"
                if wanted == "written" and now in (None, "folder", OLD):
                    problems.append(f"{target}: not written ({now!r:.60})")
                elif wanted != "written" and now != wanted:
                    problems.append(f"{target}: {now!r:.60}, not {wanted!r:.60}")
            if b"\xff" in b"\n".join(l for l in output.splitlines() if not l.startswith(b"> ")):
                problems.append("a message holds a byte that is not UTF-8")
            if problems:
                failures.append(f"{what}, answer {answer or 'none'}: " + "; ".join(problems) + "\n" +
                                output.decode("utf-8", "backslashreplace"))
    return failures


def check_procedure(program):
    failures = []
    fixtures = [("save_over.ccl", "private/ccl"), ("save_over.scp", "private/scp")]
    for what, line, written in [
        ("procedure", b"save_over", b"DXF file saved as\n{root}/old.dxf"),
        ("script section", b'scp "over:save_over"', b"STEP file saved as\n{root}/old.stp"),
        ("script section run by a typed execute", b'execute "scp \\"over:save_over\\""',
         b"STEP file saved as\n{root}/old.stp"),
    ]:
        lines = [OPEN, b'rebuild 1, 0, ""', line, b"quit"]
        _, output, _ = run(program, lines, None, b".len", fixtures)
        problems = []
        if QUESTION in output:
            problems.append("its save asked")
        if b"Lens saved as {root}/old.len." not in output or written not in output:
            problems.append("its save or export did not write")
        if problems:
            failures.append(f"{what}: {'; '.join(problems)}\n{output.decode('utf-8', 'backslashreplace')}")
    # A save the user types through execute is theirs: it asks, and no answer keeps the file.
    _, output, after = run(program, [OPEN, b'execute "file_save_under lens current . old.len"'], None, b".len")
    if b"KERU: {root}/old.len" + QUESTION + b"No" not in output or after[b"old"] != OLD:
        failures.append(f"typed execute: no question or the file changed\n{output.decode('utf-8', 'backslashreplace')}")
    return failures


def check_killed(program):
    # The export's text is far longer than the limit, which stops the program with SIGXFSZ
    # while it writes the text beside the old file.
    code, output, after = run(program, [OPEN, b'export_dxf 2, 0, 0, 0, 0, 0, "old.dxf"'], "yes", b".dxf", limit=4096)
    if code >= 0 or after[b"old"] != OLD:
        return [f"killed export: exit {code}, old file {after[b'old']!r:.60}\n{output.decode('utf-8', 'backslashreplace')}"]
    return []


# The other read-only file, shut.len, as each writer meets it after a Yes to the replace
# question: the line, whether it asks (a procedure's fopen does not) and what it says.
OTHER_READ_ONLY = [
    (b'file_save_copy "shut.len"', True, b"Cannot write {root}/shut.len: Permission denied."),
    (b'export_dxf 2, 0, 0, 0, 0, 0, "shut.len"', True,
     b"The export file {root}/shut.len cannot be opened for writing: Permission denied."),
    (b'print_text_window 1, 0, "{root}/shut.len"', True, b"Cannot open {root}/shut.len for printing: Permission denied."),
    (b'message_line "%d", fopen("{root}/shut.len", "w")', False, b"-146"),
    (b'message_line "%d", fopen("{root}/shut.len", "a")', False, b"-146"),
]


def check_own_read_only(program):
    # The lens's own file, made read-only by its owner, is not replaced by a save of the lens,
    # its copy or the save question's Yes, nor another read-only file by any writer: each
    # says why, and the files stay as they were. The mode decides, for whoever runs the
    # program: root, whom the system lets write any file, is kept out alike.
    lines = [OPEN, b'printf "a line to print\\n"', b"rd 1 60", b"file_save", b'file_save_copy "triplet.len"'] + \
        [line for line, _, _ in OTHER_READ_ONLY] + [b'new_lens new, 1, 3, "Test"']
    with open(os.path.join(HERE, "lensentry", "triplet.len"), "rb") as f:
        kept = f.read()
    failures = []
    for user in ("nobody", "root"):
        _, output, after = run(program, lines, "yes;yes;yes;yes", b".len", shut=["triplet.len"], user=user)
        problems = []
        if output.count(b"Cannot write {root}/triplet.len: Permission denied.") != 3:
            problems.append("not each save of the lens refused with its reason")
        transcript = output.split(b"\n> ")
        for line, asks, said in OTHER_READ_ONLY:
            answer = next((part for part in transcript if part.startswith(line + b"\n")), b"")
            if said not in answer or (QUESTION + b"Yes" in answer) != asks:
                problems.append(f"{line!r}: not {'asked and ' if asks else ''}refused as {said!r}")
        if after[b"triplet"] != kept or after[b"shut"] != OLD:
            problems.append("a read-only file changed")
        if problems:
            failures.append(f"read-only files, as {user}: {'; '.join(problems)}\n"
                            f"{output.decode('utf-8', 'backslashreplace')}")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check_table(program) + check_procedure(program) + check_killed(program) +
                                     check_own_read_only(program))


if __name__ == "__main__":
    sys.exit(main())
