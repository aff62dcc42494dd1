#!/usr/bin/env python3
"""Every write that fails says why, in the words every writer uses (write_failure_reason): a
text window written into a FIFO or through a link to /dev/full, the output log that is a FIFO,
the settings file on a read-only disk and a settings file (-P) whose path has 4,445 characters,
a setting changed in both: the message of the long path gives up the middle of the path,
never the reason after it.

The read-only disk is a tmpfs mounted read-only where a mount is permitted, else a folder
without write permission, run by a user who is not root.

No writer of the program words a reason of its own: a source file that writes files (the
writers full_disk_writes.py lists) and words the system's error itself (strerror, an
error_code's message) is refused, unless it lies below the command language or in another
program, where write_failure_reason cannot be reached, and is named here with why.

Usage: write_reasons.py <kerugui>
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import full_disk_writes  # noqa: E402
import run_session  # noqa: E402

NOT_PLAIN = "it is no plain file but a pipe, a device or a socket"
DEEP = 4445

# The lines of one run, and the texts each row must find in its output ({root} the run folder).
ROWS = [
    ("a text window written into a FIFO", [b'print_text_window 1, 0, "{root}/fifo"'],
     [f"Cannot open {{root}}/fifo for printing: {NOT_PLAIN}."]),
    ("a text window written through a link to /dev/full", [b'print_text_window 1, 0, "{root}/full"'],
     [f"Cannot open {{root}}/full for printing: {NOT_PLAIN}; the name is a link to /dev/full."]),
    ("the output log a FIFO", [b"stp olog On", b'prt "a line for the log"', b"stp olog Off"],
     [f"Cannot write {{root}}/private/kelog.txt: {NOT_PLAIN}."]),
]


def long_path(root):
    """A path of DEEP characters below root, in steps of 50."""
    path = root
    while len(path) < DEEP - 51:
        path += "/" + "d" * 50
    return path + "/" + "f" * (DEEP - len(path) - 1)


def check_writes(program):
    with run_session.run_folder("keru-reasons-") as root:
        config = run_session.first_start_folder(program, root)
        os.mkfifo(os.path.join(root, "fifo"))
        os.symlink("/dev/full", os.path.join(root, "full"))
        log = os.path.join(root, "private", "kelog.txt")
        if os.path.exists(log):
            os.remove(log)
        os.mkfifo(log)
        lines = [b'prt "a line to print"']
        for _, typed, _ in ROWS:
            lines += typed
        code, output = run_session.run_prepared(program, root, config, lines + [b"quit"], box_answers="yes")
        text = output.decode("utf-8", "backslashreplace")
        failures = []
        for name, _, said in ROWS:
            for expected in said:
                if expected not in text:
                    failures.append(f"{name}: not said: {expected!r}")
        if code != 0:
            failures.append(f"exit code {code}")
        if failures:
            failures.append("the whole run:\n" + text)
        return failures


def check_read_only_settings(program):
    """The settings folder on a read-only disk, a setting changed: the exit says why the
    settings cannot be written."""
    with run_session.run_folder("keru-reasons-ro-") as root:
        disk = os.path.join(root, "disk")
        os.makedirs(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", disk],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        try:
            config = run_session.first_start_folder(program, root)
            shutil.move(config, os.path.join(disk, "config"))
            config = os.path.join(disk, "config")
            ini = os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME)
            command = None
            if mounted:
                reason = "Read-only file system"
                subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
            else:
                reason = "Permission denied"
                command = run_session.as_user("nobody", root, [os.path.relpath(os.path.dirname(ini), root)], [program])
            code, output = run_session.run_prepared(program, root, config, [b"stp oech On", b"quit"],
                                                    command=command)
            text = output.decode("utf-8", "backslashreplace")
            said = f"The settings cannot be written to {ini.replace(root, '{root}')}: {reason}."
            if said not in text:
                return [f"the settings on a read-only disk: not said: {said!r}\n{text}"]
            return []
        finally:
            if mounted:
                subprocess.run(["umount", disk])


def check_long_settings_path(program):
    """A settings folder (XDG_CONFIG_HOME) so deep that the settings file's path has 4,445
    characters: the file cannot be made at start, and at exit the message names it, shortened
    in its middle, with the reason at its end."""
    with run_session.run_folder("keru-reasons-long-") as root:
        config = run_session.first_start_folder(program, root)
        tail = "/" + os.path.join(run_session.MAKER_FOLDER, run_session.INI_NAME)
        deep = long_path(root)[:DEEP - len(tail)]
        environment = run_session.headless_environment(root, config)
        environment["XDG_CONFIG_HOME"] = deep
        result = subprocess.run([program], input=b"stp oech On\nquit\n", stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120)
        text = result.stdout.decode("utf-8", "backslashreplace").replace(root, "{root}")
        # The message line (standard error), whole: the text windows break their lines.
        lines = [line for line in text.splitlines() if line.startswith("Warning: The settings cannot be written")]
        if len(deep + tail) != DEEP or len(lines) != 1 or \
                not lines[0].startswith("Warning: The settings cannot be written to {root}/ddddd") or \
                "/Keru/KERUx64.ini: File name too long." not in lines[0] or "..." not in lines[0]:
            return [f"a settings file of {DEEP} characters: its message is not the start and end of the path "
                    f"with the reason:\n{text}"]
        return []


# Writers below the command language or outside the workbench, which word the system's error
# themselves.
OWN_WORDING = {
    "Shared/Platform/printing.cpp": "the platform layer: a print file that cannot be made",
    "kerusvc/DownloadUpdate.cpp": "the update library: an old installer that cannot be removed",
    "kerucc/msgfile/amo_message_file.cpp": "the message compiler, a program of its own",
    "tools/ccl/source_lines.cpp": "a build tool, a program of its own",
}
WORDING = re.compile(r"strerror\(|\.message\(\)")


def check_wording():
    writers = full_disk_writes.writer_files() | full_disk_writes.writer_files(full_disk_writes.RAW_WRITING)
    wording = {path for path, text in run_session.source_files(full_disk_writes.TOPS)
               if path in writers and WORDING.search(text)}
    return ([f"{path} words a write failure's reason itself, not through write_failure_reason"
             for path in sorted(wording - set(OWN_WORDING))] +
            [f"{path} is named as wording reasons itself but does not" for path in sorted(set(OWN_WORDING) - wording)])


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check_wording() + check_writes(program) + check_read_only_settings(program) +
                                     check_long_settings_path(program))


if __name__ == "__main__":
    sys.exit(main())
