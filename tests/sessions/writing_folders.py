#!/usr/bin/env python3
"""Every folder the program makes and writes the user's files into is vetted the one way: a
symbolic link planted in its place, or a folder others may write into, is refused with words
that name the folder, and nothing is written into it or where the link leads. The print
folder, the movie folder, the private glass catalog's folder and the fonts file's folder, each
planted both ways; the same writes into the folders as made afresh work.

Usage: writing_folders.py <kerugui>
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

GLASS = (b'private_glass 0, 2, 0, "MYGLASS", 1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, '
         b'103.560653, 0, 0, 0, 71, 0, 0, 0, 0, 0, 0')

# The folder (under the run folder), what it is called in the refusal, the lines that write
# into it, the dialog answers they take and what a write there says when it works.
ROWS = [
    ("Documents/keru-prints", "print folder", [b"prt 5", b'print_text_window 0, 0, ""'], [],
     "Text window 1 written to {root}/Documents/keru-prints/print-1.pdf."),
    ("private/bin/mov", "movie folder", [b'movie_record "one"', b"movie_close"], [], ""),
    ("private/bin/glc", "glass catalog folder", [GLASS], [], "Private glass MYGLASS    stored."),
    ("private/bin", "fonts folder", [b"font_report"], ["DejaVu Sans Mono,10", "DejaVu Sans,10"], ""),
]


def run(program, row, plant):
    """One run with the row's folder planted as a link ("link"), open to others ("open") or
    left to the program to make (None): the output, the files then in the folder or where the
    link leads, and those that were there before."""
    folder, _, lines, dialogs, _ = row
    with run_session.run_folder("keru-folders-") as root:
        config = run_session.first_start_folder(program, root)
        path = os.path.join(root, folder)
        target = os.path.join(root, "elsewhere")
        os.makedirs(target)
        if plant == "link":
            if os.path.isdir(path):
                shutil.copytree(path, target, dirs_exist_ok=True, symlinks=True)
                shutil.rmtree(path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            os.symlink(target, path)
        elif plant == "open":
            os.makedirs(path, exist_ok=True)
            os.chmod(path, 0o777)
        elif os.path.isdir(path) and folder != "private/bin":
            shutil.rmtree(path)
        watched = target if plant == "link" else path
        before = sorted(os.listdir(watched)) if os.path.isdir(watched) else []
        _, output = run_session.run_prepared(program, root, config, lines + [b"quit"], dialog_answers=dialogs)
        after = sorted(os.listdir(watched)) if os.path.isdir(watched) else []
        return output.decode("utf-8", "backslashreplace"), before, after


def check(program):
    failures = []
    for row in ROWS:
        folder, what, _, _, works = row
        refusal = f"The {what} {{root}}/{folder} is not a folder of the user's own that only the user can write to."
        for plant in ("link", "open"):
            output, before, after = run(program, row, plant)
            problems = []
            if refusal not in output:
                problems.append("not refused in words")
            if after != before:
                problems.append(f"written into: {after} after {before}")
            if problems:
                failures.append(f"{folder} as {plant}: {'; '.join(problems)}\n{output}")
        output, _, after = run(program, row, None)
        if "is not a folder of the user's own" in output or not after or (works and works not in output):
            failures.append(f"{folder} made afresh: not written ({after})\n{output}")
    return failures


def main():
    return run_session.table_verdict(check(os.path.abspath(sys.argv[1])))


if __name__ == "__main__":
    sys.exit(main())
