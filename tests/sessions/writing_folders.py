#!/usr/bin/env python3
"""Every folder the program makes and writes the user's files into is vetted the one way: a
symbolic link planted in its place, or a folder others may write into, is refused with words
that name the folder, and nothing is written into it or where the link leads. The print
folder, the movie folder, the private glass catalog's folder and the fonts file's folder, each
planted both ways; the same writes into the folders as made afresh work. The undo folder has a
fresh name nobody else holds: a link or an open folder put in its place while the program runs
is left alone, and the next undo copy goes into a fresh folder. The folders a first start makes
in the private folder are vetted as the user's own under a umask that lets the group write.

The tables name every source file that makes a folder or vets one: a new folder the program
makes past the vetting, or a new vetted folder no test plants, fails the table.

Usage: writing_folders.py <kerugui>
"""
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OWNER = {"Shared/Platform/user_folder.cpp", "Shared/Platform/UserFolder.h"}
sys.path.insert(0, HERE)
import full_disk_writes  # noqa: E402
import run_session  # noqa: E402

GLASS = (b'private_glass 0, 2, 0, "MYGLASS", 1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, '
         b'103.560653, 0, 0, 0, 71, 0, 0, 0, 0, 0, 0')

# The folder (under the run folder), what it is called in the refusal, the lines that write
# into it, the dialog answers they take and what a write there says when it works.
ROWS = [
    ("Documents/keru-prints", "print folder", [b"prt 5", b'print_text_window 0, 0, ""'], [],
     "Text 1 written to {root}/Documents/keru-prints/print-1.pdf."),
    ("private/bin/mov", "movie folder", [b'movie_record "one"', b"movie_close"], [], ""),
    ("private/bin/glc", "glass catalog folder", [GLASS], [], "Private glass MYGLASS stored."),
    ("private/bin", "fonts folder", [b"font_report"], ["DejaVu Sans Mono,10", "DejaVu Sans,10"], ""),
]


# Every source file that vets a folder it writes into, and the row or test that plants a link
# and a folder others may write in its place.
VETTED = {
    "Shared/Platform/printing.cpp": "print folder",
    "kerugui/graphics/movies.cpp": "movie folder",
    "kerugui/lens/glass_catalog_file.cpp": "glass catalog folder",
    "kerugui/shell/font_choice.cpp": "fonts folder",
    "kerugui/optimize/slider_sets.cpp": "tests/sessions/graphics/slider_set_folder.session, "
                                        "tests/sessions/graphics/slider_set_open_folder.session",
    "kerugui/lensfiles/save_question.cpp": "undo folder",
    "kerusvc/DownloadUpdate.cpp": "tests/kerusvc/download_test.cpp, tests/sessions/updatecheck/updates_link.session",
    "kerugui/ccl/recompile.cpp": "tests/kerugui/ccl/recompile_test.cpp",
}
VETTING = re.compile(r"\bwritable_user_folder\(")
# Every source file that makes a folder past the vetting, and why it need not vet it.
MAKERS = {
    "Shared/Platform/socket_place.cpp": "the socket folder, closed to others altogether by the owner's own check",
    "kerugui/lensfiles/save_question.cpp": "the undo folder under a fresh name, vetted as soon as it is made",
    "kerugui/lensfiles/file_commands.cpp": "the command that makes the folder the user names, as the user asks",
    "kerugui/shell/program_folders.cpp": "the private and per-user folders, which the user may have made links to "
                                         "folders of the user's own",
    "Shared/SysUtilities/KnownFolders.cpp": "the per-user settings folder, which the user may have made a link",
    "kerugui/ccl/amo_writers.cpp": "compiled definitions written by tests and benchmarks only",
    "tools/ccl/source_lines.cpp": "the build tool's output, whose private folder the program vets before the build",
}
MAKING = re.compile(r"\b(mkdir|mkdtemp|mkpath|create_directory|create_directories|MakeFolders)\(|"
                    r"\bdetail::user_folder\(")


def source_files(pattern):
    return {path for path, text in run_session.source_files(("kerugui", "Shared", "kerusvc", "kerucc", "tools"),
                                                            (".cpp", ".h"))
            if path not in OWNER and pattern.search(text)}


def check_callers():
    failures = []
    for table, pattern, says in ((VETTED, VETTING, "vets a folder"), (MAKERS, MAKING, "makes a folder")):
        found = source_files(pattern)
        failures += [f"{path} {says} but is not in its table" for path in sorted(found - set(table))]
        failures += [f"{path} is in the table but no longer {says}" for path in sorted(set(table) - found)]
    rows = {row[1] for row in ROWS} | {"undo folder"}
    # A test named elsewhere holds a path or says why; anything else names a row here.
    failures += [f"{path}: no row plants the {what}" for path, what in VETTED.items()
                 if "/" not in what and ":" not in what and what not in rows]
    return failures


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


def files_in(folder):
    """Each file of the folder with its bytes and the time it was last written."""
    return {name: (open(os.path.join(folder, name), "rb").read(), os.stat(os.path.join(folder, name)).st_mtime_ns)
            for name in os.listdir(folder)}


def run_undo(program, plant):
    """A new lens keeps its undo copy in the undo folder; the folder is then swapped for a link
    or opened to others, and a second new lens keeps its copy. The files where the link leads
    or in the opened folder before and after, and those of the undo folders the program then
    holds besides."""
    with run_session.run_folder("keru-undo-") as root:
        config = run_session.first_start_folder(program, root)
        environment = run_session.headless_environment(root, config)
        environment["KERU_BOX_ANSWERS"] = "No"
        log = os.path.join(root, "output.txt")
        with open(log, "wb") as output:
            child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT,
                                     cwd=root, env=environment)

            def typed(line, mark):
                child.stdin.write(line + b"\nprintf \"%s\\n\", \"" + mark + b"\"\n")
                child.stdin.flush()
                deadline = time.monotonic() + 120
                while mark not in open(log, "rb").read() and child.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.05)

            typed(b'new_from_template "one" 0 3 0 0 0', b"first copy kept")
            slots = [os.path.join(root, name) for name in os.listdir(root) if name.startswith("keru-slots-")]
            target = os.path.join(root, "elsewhere")
            os.makedirs(target)
            for folder in slots:
                if plant == "link":
                    shutil.rmtree(folder)
                    os.symlink(target, folder)
                else:
                    os.chmod(folder, 0o777)
                    target = folder
            before = files_in(target)
            typed(b'new_from_template "two" 0 3 0 0 0', b"second copy kept")
            after = files_in(target)
            fresh = {name: sorted(os.listdir(os.path.join(root, name))) for name in os.listdir(root)
                     if name.startswith("keru-slots-") and os.path.join(root, name) not in slots}
            child.stdin.write(b"quit\n")
            child.stdin.close()
            child.wait(timeout=120)
        return len(slots), before, after, fresh, open(log, "rb").read().decode("utf-8", "backslashreplace")


def check_undo(program):
    failures = []
    for plant in ("link", "open"):
        slots, before, after, fresh, output = run_undo(program, plant)
        if slots != 1 or (plant == "open" and not before):
            failures.append(f"undo folder as {plant}: {slots} undo folders, {sorted(before)} in it\n{output}")
        elif after != before:
            failures.append(f"undo folder as {plant}: written into: {sorted(after)} after {sorted(before)}\n{output}")
        elif list(fresh.values()) != [["undo_lens.len"]]:
            failures.append(f"undo folder as {plant}: no fresh undo folder holds the copy: {fresh}\n{output}")
    return failures


def check_first_start(program):
    """A first start under umask 002 makes the private folder from the master copy; the fonts
    file is then written into its bin, and no folder it made is open to others' writes."""
    with run_session.run_folder("keru-first-") as root:
        config = os.path.join(root, "config")
        os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
        session = run_session.Session()
        session.ini_entries = [("Program", "Private_directory", "{root}/private")]
        master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
        run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), master, session,
                              root)
        environment = run_session.headless_environment(root, config)
        environment["KERU_DIALOG_ANSWERS"] = ";".join([root + "/private", "DejaVu Sans Mono,10", "DejaVu Sans,10"])
        result = subprocess.run([program], input=b"font_report\nquit\n", stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120,
                                preexec_fn=lambda: os.umask(0o002))
        output = result.stdout.decode("utf-8", "backslashreplace").replace(root, "{root}")
        open_folders = [os.path.relpath(folder, root) for folder, _, _ in os.walk(os.path.join(root, "private"))
                        if os.stat(folder).st_mode & 0o022]
        if open_folders or not os.path.exists(os.path.join(root, "private/bin/fonts.bin")):
            return [f"first start under umask 002: {open_folders} open to others' writes\n{output}"]
    return []


# Another user, who plants the links.
OTHER_USER = 65534


def check_planted_links(program):
    """Every writer of the full-disk table whose file lies in a folder others may write into:
    the folder sticky and open to everybody (as /tmp is), the private folder open to everybody
    (the output log's), each file a link another user planted there that names a file of the
    user's. Every write is answered Yes where it asks; no write follows such a link, and the
    file it names keeps its bytes. The writers into folders the program vets (movies, the
    glass catalog, the fonts) are refused in them whole, above; the prints make new files.
    Planting a link as another user needs root: without it the table is skipped."""
    if os.geteuid() != 0:
        return []
    rows = [row for row in full_disk_writes.ROWS if os.path.splitext(row[3])[1] and "/bin/" not in row[3]]
    with run_session.run_folder("keru-planted-") as root:
        full = os.path.join(root, "open")
        victims = os.path.join(root, "victims")
        os.makedirs(full)
        os.makedirs(victims)
        kept = {}

        def plant(folder):
            os.chmod(folder, 0o1777)
            os.chmod(os.path.join(folder, "private"), 0o777)
            for target in {row[3] for row in rows}:
                path = os.path.join(folder, target)
                victim = os.path.join(victims, target.replace("/", "-"))
                os.rename(path, victim)
                with open(victim, "rb") as f:
                    kept[victim] = f.read()
                os.symlink(victim, path)
                os.lchown(path, OTHER_USER, OTHER_USER)

        output = full_disk_writes.run_rows(program, root, full, plant)
        failures = []
        for what, _, _, target, _ in rows:
            victim = os.path.join(victims, target.replace("/", "-"))
            with open(victim, "rb") as f:
                if f.read() != kept[victim]:
                    failures.append(f"{what}: the file that the link planted at {target} names was written")
            if not os.path.islink(os.path.join(full, target)):
                failures.append(f"{what}: the link planted at {target} was replaced")
        if failures:
            failures.append(output.decode("utf-8", "backslashreplace"))
        return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check_callers() + check_first_start(program) + check_undo(program) +
                                     check_planted_links(program) + check(program))


if __name__ == "__main__":
    sys.exit(main())
