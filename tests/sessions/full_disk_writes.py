#!/usr/bin/env python3
"""On a full file system every writer of the program says that its file could not be written,
and why, and leaves the file that was there as it was: the lens saves, the editor, the table, a text
window and the pictures written to files, the prints (which go into new PDF files), the plot
file, the CAD exports, the output log, a movie, the private glass catalog, the fonts file and a
slider set. Each gives the same reason: the system's, and where the name leads when it is a
link (the private glass catalog is one).

The full file system is a small tmpfs filled to the last byte where a mount is permitted, else
a file-size limit of a few bytes (with its signal ignored, so that a write fails instead of
ending the program). The table names, for every source file that writes files, the rows that
test it or why none does: a new writer that is in none of them fails the table.

Usage: full_disk_writes.py <kerugui>
"""
import errno
import os
import re
import resource
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

OLD = b"the file that was there\n"
OLD_LOG = b"the last run's log\n"
OLD_PRINT = b"an earlier print\n"
# A private glass catalog that holds no glass: one that holds a line no glass reads from is
# not rewritten at all. Its name is a link to the file beside it.
OLD_CATALOG = b"22.2     0 Private\n"
CATALOG_FILE = "private/bin/glc/mine.glc"
# A slider set of two empty entries (plot choice 14), as a new sheet shows it: the sheet loads
# it by its name, then saves it.
OLD_SET = b"14,0,0,0,1,0,0,2\n0,0,0,0\n0,0,0,0\n"
DRAWN = [b"open lens current . triplet.len yes", b"draw_lens", b'prt "a line to print"']
LIMIT = 4

# What is written, the lines before, the line that writes, the file it must leave (under the
# full folder) and the text that must say it failed. Typed writes over a file ask first
# whether to replace it: the run answers Yes to every question.
ROWS = [
    ("a copy of the lens", [], b'file_save_copy "{full}/old.len"', "old.len", "Cannot write {full}/old.len: {reason}."),
    ("the lens saved under a name", [], b'file_save_under lens current . "{full}/old.len"', "old.len",
     "Cannot write {full}/old.len: {reason}."),
    ("the editor's file", [b"editor_open_file 5"], b"editor_save", "old.txt", "Cannot write {full}/old.txt: {reason}."),
    ("the table", [b'db_open "{full}/old.cdb"'], b"db_save", "old.cdb", "Cannot write {full}/old.cdb: {reason}."),
    ("a text window written to a file", [], b'print_text_window 1, 0, "{full}/listing.txt"', "listing.txt",
     "Cannot open {full}/listing.txt for printing: {reason}."),
    ("a text window printed", [], b'print_text_window 0, 0, ""', "home/Documents/keru-prints",
     "Cannot write {full}/home/Documents/keru-prints/print-2.pdf: {reason}."),
    ("a graphics window printed", [], b'print_graphics_window 0, 0, ""', "home/Documents/keru-prints",
     "Cannot write {full}/home/Documents/keru-prints/print-2.pdf: {reason}."),
    ("a picture", [], b'print_graphics_window 1 0 "{full}/old.png"', "old.png", "Cannot write {full}/old.png: {reason}."),
    ("a bitmap", [], b'print_graphics_window 1 0 "{full}/old.bmp"', "old.bmp", "Cannot write {full}/old.bmp: {reason}."),
    ("a metafile", [], b'print_graphics_window 1 0 "{full}/old.wmf"', "old.wmf", "Cannot write {full}/old.wmf: {reason}."),
    ("an enhanced metafile", [], b'print_graphics_window 1 0 "{full}/old.emf"', "old.emf", "Cannot write {full}/old.emf: {reason}."),
    ("the plot file", [], b'gfx_hpgl_file "{full}/old.hgl"', "old.hgl", "Cannot write {full}/old.hgl: {reason}."),
    ("a DXF export", [], b'export_dxf 2, 0, 0, 0, 0, 0, "{full}/old.dxf"', "old.dxf",
     "The export file {full}/old.dxf cannot be opened for writing: {reason}."),
    ("an IGES export", [], b'export_iges 4, 0, 0, 0, 0, "{full}/old.igs"', "old.igs",
     "The export file {full}/old.igs cannot be opened for writing: {reason}."),
    ("a STEP export", [], b'export_step 0, "{full}/old.stp"', "old.stp",
     "The export file {full}/old.stp cannot be opened for writing: {reason}."),
    ("the output log", [b"stp olog On"], b'prt "a line for the log"', "private/kelog.txt",
     "Cannot write {full}/private/kelog.txt: {reason}."),
    # The movie's file is made at its start and written whole at its close: a full disk
    # refuses the first, a size limit the second.
    ("a movie", [b"stp olog Off", b'movie_record "old"', b"movie_frame"], b"movie_close", "private/bin/mov/old.mov",
     "Cannot write {full}/private/bin/mov/old.mov: {reason}."),
    ("the private glass catalog", [],
     b'private_glass 0, 2, 0, "MYGLASS", 1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, '
     b'103.560653, 0, 0, 0, 71, 0, 0, 0, 0, 0, 0', CATALOG_FILE,
     "Cannot write the private glass catalog {full}/private/bin/glc/private.glc: {reason}; the name is a link to "
     "{full}/" + CATALOG_FILE + "."),
    ("the fonts file", [], b"font_report", "private/bin/fonts.bin",
     "The fonts file {full}/private/bin/fonts.bin cannot be written: {reason}."),
    # The sheet's row 9 holds the set's name (column 10) and its save button (column 65); the
    # line after the button closes the sheet, which says the set has no sliders.
    ("a slider set", [b"slider_sheet", b"\x1bclick cell 9 10", b"old", b"\x1bclick cell 9 65", b"\x1bkey Ctrl+Enter"],
     b'printf "sheet closed\\n"', "private/bin/kew/old.kew", "Cannot write slider set file {full}/private/bin/kew/old.kew: {reason}."),
]
DIALOGS = ["{full}/old.txt", "DejaVu Sans Mono,10", "DejaVu Sans,10"]

# Every source file that writes a file through the save or the append, or prints, and the
# rows that test it; a writer no row can reach says why.
WRITERS = {
    "kerugui/lensfiles/lens_channel.cpp": ["a copy of the lens", "the lens saved under a name"],
    "kerugui/lensfiles/editor_files.cpp": ["the editor's file"],
    "kerugui/textout/database/cdb_file_write.cpp": ["the table"],
    "kerugui/textout/text_window_print.cpp": ["a text window written to a file", "a text window printed"],
    "kerugui/graphics/picture_export.cpp": ["a graphics window printed"],
    "Shared/Platform/pdf_printer.cpp": ["a text window printed", "a graphics window printed"],
    "Shared/Platform/printing.cpp": ["a text window printed", "a graphics window printed"],
    "Shared/Platform/device_context.cpp": ["a picture"],
    "kerugui/graphics/bitmap_file.cpp": ["a bitmap"],
    "kerugui/graphics/metafile_export.cpp": ["a metafile", "an enhanced metafile"],
    "kerugui/graphics/hpgl_file.cpp": ["the plot file"],
    "kerugui/drawing/export_commands.cpp": ["a DXF export", "an IGES export", "a STEP export"],
    "kerugui/textout/print_entries.cpp": ["the output log"],
    "kerugui/graphics/movies.cpp": ["a movie"],
    "kerugui/lens/glass_catalog_file.cpp": ["the private glass catalog"],
    "kerugui/shell/font_choice.cpp": ["the fonts file"],
    "kerugui/optimize/slider_sets.cpp": ["a slider set"],
    "kerugui/shell/program_approval.cpp": "a remembered answer: a failed write only asks again at the next start",
    "Shared/Platform/profile.cpp": "the settings file: tests/Shared/Platform/save_file_test.cpp",
    "kerucc/msgfile/amo_message_file.cpp": "the message compiler, a program of its own: tests/kerucc",
    "tools/ccl/source_lines.cpp": "a build tool: tests/tools/ccl",
    "kerusvc/DownloadUpdate.cpp": "the update download: tests/kerusvc",
}
WRITING = re.compile(r"\b(save_file\(|FileSave\b|FileAppend\b|PrintJob\b)")
# Writes that do not go through the save: each says why it need not.
RAW_WRITING = re.compile(r'ofstream|fopen\([^)]*"[wa]|O_WRONLY|O_CREAT|QSaveFile|WriteOnly')
RAW_WRITERS = {
    "kerugui/ccl/recompile.cpp": "empties the build tools' log, which the tools then write",
    "kerugui/ccl/build_tool_run.cpp": "the build tool's own output, which its log receives",
    "kerugui/ccl/amo_writers.cpp": "compiled definitions written by tests and benchmarks only",
    "Shared/Platform/process.cpp": "a child program's output, redirected as its caller asks",
    "Shared/Platform/regular_file.cpp": "the open check every writer's file goes through",
    "Shared/Platform/printing.cpp": "makes the new print file empty and its own before the print saves it",
    "Shared/Platform/device_context.cpp": "a picture encoded into memory before it is saved",
    "Shared/Platform/pdf_printer.cpp": "the pages made in memory before they are saved",
}


TOPS = ("kerugui", "Shared", "kerusvc", "kerucc", "tools")


def writer_files(pattern=WRITING):
    return {path for path, text in run_session.source_files(TOPS)
            if path != "Shared/Platform/save_file.cpp" and pattern.search(text)}


def fill(folder):
    """Writes into folder until its file system has no byte left."""
    for name, piece in (("filler", 4096), ("filler-tail", 1)):
        try:
            with open(os.path.join(folder, name), "wb") as f:
                while True:
                    f.write(b"\0" * piece)
                    f.flush()
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise


def prepare(program, root, full):
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    shutil.copytree(os.path.join(master, "private"), os.path.join(full, "private"), symlinks=True)
    for name in ("old.len", "old.txt", "listing.txt", "old.png", "old.bmp", "old.wmf", "old.emf", "old.hgl",
                 "old.dxf", "old.igs", "old.stp"):
        with open(os.path.join(full, name), "wb") as f:
            f.write(OLD)
    shutil.copy(os.path.join(HERE, "database", "sheet.cdb"), os.path.join(full, "old.cdb"))
    prints = os.path.join(full, "home", "Documents", "keru-prints")
    os.makedirs(prints, mode=0o700)
    with open(os.path.join(prints, "print-1.pdf"), "wb") as f:
        f.write(OLD_PRINT)
    with open(os.path.join(full, "private", "kelog.txt"), "wb") as f:
        f.write(OLD_LOG)
    for folder in ("private/bin/mov", "private/bin/glc", "private/bin/kew"):
        os.makedirs(os.path.join(full, folder), exist_ok=True)
    with open(os.path.join(full, "private/bin/mov/old.mov"), "wb") as f:
        f.write(OLD)
    with open(os.path.join(full, CATALOG_FILE), "wb") as f:
        f.write(OLD_CATALOG)
    os.symlink(os.path.join(full, CATALOG_FILE), os.path.join(full, "private/bin/glc/private.glc"))
    with open(os.path.join(full, "private/bin/kew/old.kew"), "wb") as f:
        f.write(OLD_SET)
    with open(os.path.join(full, "private/bin/fonts.bin"), "wb") as f:
        f.write(OLD)
    shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)


def snapshot(full):
    """Every file under full but the fillers: its bytes and its inode."""
    files = {}
    for folder, _, names in os.walk(full):
        for name in names:
            path = os.path.join(folder, name)
            if not name.startswith("filler"):
                with open(path, "rb") as f:
                    files[os.path.relpath(path, full)] = (f.read(), os.stat(path).st_ino)
    return files


def run_rows(program, root, full, ready, preexec_fn=None):
    """Every row's lines in one run of the program, its files in the folder full below the run
    folder root (its private folder there too), every question answered Yes; ready(full) runs
    once the files are in place. Returns the output with {full} and {root} for the folders."""
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
    session = run_session.Session()
    session.ini_entries = [("Program", "Private_directory", full + "/private"),
                           ("Program", "Current_text_directory", "{root}")]
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
    run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), master, session, root)
    prepare(program, root, full)
    ready(full)
    environment = run_session.headless_environment(root, config)
    environment["HOME"] = os.path.join(full, "home")
    environment["KERU_BOX_ANSWERS"] = ";".join(["yes"] * 40)
    environment["KERU_DIALOG_ANSWERS"] = ";".join(d.replace("{full}", full) for d in DIALOGS)
    lines = list(DRAWN)
    for _, setup, line, _, _ in ROWS:
        lines += setup + [line]
    lines = [line.replace(b"{full}", full.encode()) for line in lines]
    result = subprocess.run([program], input=b"".join(line + b"\n" for line in lines + [b"quit"]),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=240,
                            preexec_fn=preexec_fn)
    return result.stdout.replace(full.encode(), b"{full}").replace(root.encode(), b"{root}")


def run(program):
    with run_session.run_folder("keru-full-") as root:
        full = os.path.join(root, "full")
        os.makedirs(full)
        # Room for the private folder the run copies there, and a little more, which is filled.
        size = sum(os.path.getsize(os.path.join(d, f)) for d, _, names in
                   os.walk(os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")) for f in names)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size // 1024 + 4096}k", "tmpfs", full],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        try:
            snapshots = []

            def ready(folder):
                if mounted:
                    fill(folder)
                snapshots.append(snapshot(folder))

            def limited():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))

            output = run_rows(program, root, full, ready, None if mounted else limited)
            return mounted, output, snapshots[0], snapshot(full)
        finally:
            if mounted:
                subprocess.run(["umount", full])


def check_rows(program):
    mounted, output, before, after = run(program)
    reason = "No space left on device" if mounted else "File too large"
    transcript = output.split(b"\n> ")
    failures = []
    for what, setup, line, target, said in ROWS:
        # What the row's lines printed, its setup's included.
        typed = [part.split(b"\n")[0] for part in transcript]
        start = next((k for k, first in enumerate(typed) if first == (setup + [line])[0]), None)
        end = next((k for k, first in enumerate(typed) if k >= (start or 0) and first == line), None)
        answer = b"\n> ".join(transcript[start:end + 1]) if start is not None and end is not None else b""
        problems = []
        if said.replace("{reason}", reason).encode() not in answer:
            problems.append(f"not said: {said.replace('{reason}', reason)!r}")
        kept = {k: v for k, v in before.items() if k == target or k.startswith(target + "/")}
        now = {k: v for k, v in after.items() if k == target or k.startswith(target + "/")}
        if not kept or now != kept:
            problems.append(f"{target} changed: {sorted(now)} not {sorted(kept)}")
        if problems:
            failures.append(f"{what}: {'; '.join(problems)}\n{answer.decode('utf-8', 'backslashreplace')}")
    if failures:
        failures.append(f"the whole run ({'tmpfs' if mounted else 'size limit'}):\n"
                        f"{output.decode('utf-8', 'backslashreplace')}")
    return failures


def check_first_start(program):
    """A first start whose private folder is named on a disk with room for half the master
    copy (the dialog names it twice, Retry between): the copy fails, says why (the question
    to retry too), and leaves
    nothing of itself there, not a folder half filled that would be taken for one that holds
    files already; the program goes on with the default private folder, whole."""
    with run_session.run_folder("keru-full-start-") as root:
        full = os.path.join(root, "full")
        os.makedirs(full)
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
        # Each file takes a page of 4 KiB at least: room for half of them.
        files = sum(len(names) for _, _, names in os.walk(os.path.join(master, "private")))
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={max(files // 2, 1) * 4}k", "tmpfs", full],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        try:
            command = run_session.program_folder(program, root)
            config = os.path.join(root, "config")
            os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
            shutil.copy(os.path.join(master, run_session.INI_NAME), os.path.join(config, run_session.MAKER_FOLDER))
            environment = run_session.headless_environment(root, config)
            environment["KERU_BOX_ANSWERS"] = "retry"
            environment["KERU_DIALOG_ANSWERS"] = ";".join([full + "/private"] * 2)

            def limited():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))

            result = subprocess.run([command], input=b'printf "started\\n"\nquit\n', stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120,
                                    preexec_fn=None if mounted else limited)
            output = result.stdout.decode("utf-8", "backslashreplace").replace(root, "{root}")
            reason = "No space left on device" if mounted else "File too large"
            said = (f"The private folder {{root}}/full/private cannot be used ({reason}).\n\nKERU uses the private "
                    "folder {root}/bin/private.")
            asked = f"Could not create the folder {{root}}/full/private: {reason}."
            problems = [f"not said: {text!r}" for text in (asked, said) if text not in output]
            if os.path.exists(os.path.join(full, "private")):
                problems.append(f"left in the full folder: {sorted(os.listdir(os.path.join(full, 'private')))}")
            if "started" not in output:
                problems.append("the program did not go on")
            return [f"first start on a full disk: {'; '.join(problems)}\n{output}"] if problems else []
        finally:
            if mounted:
                subprocess.run(["umount", full])


def check_writers():
    names = {row[0] for row in ROWS}
    failures = []
    for path in sorted(writer_files()):
        if path not in WRITERS:
            failures.append(f"{path} writes files but is not in the table of writers")
        elif isinstance(WRITERS[path], list) and not set(WRITERS[path]) <= names:
            failures.append(f"{path}: rows {WRITERS[path]} are not all in the table")
    for path in sorted(set(WRITERS) - writer_files()):
        failures.append(f"{path} is in the table of writers but writes no file")
    raw = writer_files(RAW_WRITING)
    for path in sorted(raw - set(RAW_WRITERS)):
        failures.append(f"{path} writes a file past the save and is not in the table of writers")
    for path in sorted(set(RAW_WRITERS) - raw):
        failures.append(f"{path} is in the table of writers past the save but writes no file")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check_writers() + check_first_start(program) + check_rows(program))


if __name__ == "__main__":
    sys.exit(main())
