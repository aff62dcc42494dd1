#!/usr/bin/env python3
"""Every writer that can take the place of a file of the public folder, which ships with the
program, asks "<path> is shipped with the program. Replace it?" once before it writes: No, and
no answer, keep the file as it was (the same file, byte for byte); Yes writes it. The lens's
saves (its own sample file, a copy, a save under a name), the editor's saves (its own file and
one chosen in the dialog), the table's save, a text window and a picture written to a file, the
plot file and the CAD exports, each over a file of the public folder of the run (a copy of the
build's, whose own files are never written).

Usage: shipped_file_questions.py <kerugui>
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

QUESTION = b" is shipped with the program. Replace it? [Yes/No] -> "
SAMPLE = b"open lens public len cooke_triplet.len yes"
OWN_TEXT = b"a text that ships with the program\n"
# Files of the public folder of the run that the writers below replace; what they hold at
# the start is the shipped text, except the sample lens and the table, which are the build's.
SHIPPED_TEXTS = ["len/notes.txt", "len/listing.txt", "len/picture.png", "len/plot.hgl", "len/shape.dxf"]

# What is done, the lines before the write, the write, the dialog answers the lines take and
# the shipped file (under public/) it must not replace unasked.
ROWS = [
    ("Save over the sample lens", [SAMPLE, b"rd 1 60"], b"file_save", [], "len/cooke_triplet.len"),
    ("a copy of the lens over the sample", [SAMPLE], b'file_save_copy "{root}/public/len/cooke_triplet.len"', [],
     "len/cooke_triplet.len"),
    ("the lens saved under the sample's name", [SAMPLE, b"rd 1 60"],
     b"file_save_under lens public len cooke_triplet.len", [], "len/cooke_triplet.len"),
    ("the editor's own file", [b"editor_open_file 5"], b"editor_save", ["{root}/public/len/notes.txt"],
     "len/notes.txt"),
    ("the editor's text saved as a shipped file", [b"editor_open_file 5"], b"editor_save_as 5",
     ["{root}/own.txt", "{root}/public/len/notes.txt"], "len/notes.txt"),
    ("the table's own file", [b'db_open "{root}/public/cdb/element_shapes.cdb"'], b"db_save", [],
     "cdb/element_shapes.cdb"),
    ("a text window written to a file", [b'printf "a line to print\\n"'],
     b'print_text_window 1, 0, "{root}/public/len/listing.txt"', [], "len/listing.txt"),
    ("a picture written to a file", [b"draw_lens"], b'print_graphics_window 1 0 "{root}/public/len/picture.png"', [],
     "len/picture.png"),
    ("the plot file", [b"draw_lens"], b'gfx_hpgl_file "{root}/public/len/plot.hgl"', [], "len/plot.hgl"),
    ("a CAD export", [SAMPLE], b'export_dxf 2, 0, 0, 0, 0, 0, "{root}/public/len/shape.dxf"', [], "len/shape.dxf"),
]


def prepare(program, root):
    """The build's public folder as links, but for its len and cdb folders, which are copies
    the run may write; the shipped texts beside the sample lenses."""
    run_session.public_folder(program, root)
    for folder in ("len", "cdb"):
        os.unlink(os.path.join(root, "public", folder))
        shutil.copytree(os.path.join(os.path.dirname(program), "public", folder), os.path.join(root, "public", folder))
    for name in SHIPPED_TEXTS:
        with open(os.path.join(root, "public", name), "wb") as f:
            f.write(OWN_TEXT)
    with open(os.path.join(root, "own.txt"), "wb") as f:
        f.write(b"the user's own text\n")


def run(program, row, answer):
    """One run of the row with the answer to the shipped file's question (None: none given).
    Returns the output and whether the file was asked about, kept and written."""
    _, before, write, dialogs, target = row
    with run_session.run_folder("keru-shipped-") as root:
        config = run_session.first_start_folder(program, root)
        prepare(program, root)
        ini = os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME)
        session = run_session.Session()
        session.ini_entries = [("Program", "Public_directory", "{root}/public"),
                               ("Program", "Current_text_directory", "{root}")]
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
        run_session.write_ini(ini, master, session, root)
        path = os.path.join(root, "public", target)
        with open(path, "rb") as f:
            old = f.read()
        old_inode = os.stat(path).st_ino
        _, output = run_session.run_prepared(program, root, config, before + [write, b"quit"], answer, dialogs)
        with open(path, "rb") as f:
            now = f.read()
        kept = now == old and os.stat(path).st_ino == old_inode
        return output, output.count(b"{root}/public/" + target.encode() + QUESTION), kept


def check(program):
    failures = []
    for row in ROWS:
        for answer in ("no", None, "yes"):
            output, asked, kept = run(program, row, answer)
            problems = []
            if asked != 1:
                problems.append(f"asked {asked} times, not once")
            if kept != (answer != "yes"):
                problems.append("written after No" if not answer == "yes" else "not written after Yes")
            if problems:
                failures.append(f"{row[0]}, answer {answer or 'none'}: {'; '.join(problems)}\n"
                                f"{output.decode('utf-8', 'backslashreplace')}")
    return failures


def main():
    return run_session.table_verdict(check(os.path.abspath(sys.argv[1])))


if __name__ == "__main__":
    sys.exit(main())
