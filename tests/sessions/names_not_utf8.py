#!/usr/bin/env python3
"""Names on Linux are bytes: a program argument, the folder the program starts in, the
settings folder (XDG_CONFIG_HOME, or HOME without it) and the program's own folder may hold a
byte that is not UTF-8 (Latin-1 "é", 0xE9). The program starts in each case, runs the typed
lines and ends with exit code 0; a lens named by such a name is refused by that name, with
the byte shown escaped, as the same name typed in open is; a start-up command keeps its
byte; the settings go into the folder named, byte for byte.

Each row is one place of the byte, run headless once. Checked: the exit code, no exception
report, the line typed after start-up run, and the row's own outcome.

Usage: names_not_utf8.py <kerugui>
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

LATIN1 = b"lat\xe9"
LENS = LATIN1 + b".len"
INI = os.path.join(run_session.MAKER_FOLDER, run_session.INI_NAME).encode()
REFUSED = (b"The name {path} holds a line end, another control character or bytes that are not UTF-8 text, "
           b"which the settings cannot keep; the file is not opened. Rename it first.")
TYPED = b'printf "typed line runs\\n"'


def refused(path):
    return REFUSED.replace(b"{path}", path.replace(b"\xe9", b"\\xE9"))


def ini_in(folder):
    return lambda root, output: os.path.isfile(os.path.join(root, folder, INI))


# (row, arguments, start folder below the run folder, environment changes ({root}, {config}
# replaced), program in a folder of that name, typed lines, what must hold (run folder,
# output), what it means)
ROWS = [
    ("lens argument", [LENS], None, {}, None, [],
     lambda root, output: refused(os.path.join(root, LENS)) in output, "the lens is refused by its name"),
    ("same name typed in open", [], None, {}, None, [b'open lens current . "' + LENS + b'" yes'],
     lambda root, output: refused(os.path.join(root, LENS)) in output, "the lens is refused by its name"),
    ("start-up command", [b"-S", b'printf "caf\xe9 from -S\\n"'], None, {}, None, [],
     lambda root, output: b"caf\xe9 from -S" in output, "the command runs with its byte"),
    ("start folder, relative -P", [b"-P", b"../config/" + INI, b"triplet.len"], LATIN1, {}, None, [],
     lambda root, output: refused(os.path.join(root, LATIN1, b"triplet.len")) in output,
     "the lens in the start folder is refused by its name"),
    ("XDG_CONFIG_HOME", [b"triplet.len"], None, {b"XDG_CONFIG_HOME": b"{root}/conf\xe9"}, None, [],
     lambda root, output: ini_in(b"conf\xe9")(root, output) and b"Lens opened from " in output,
     "the settings file is made in the folder named and the lens opens"),
    ("HOME", [b"triplet.len"], None, {b"XDG_CONFIG_HOME": b"", b"HOME": b"{root}/home\xe9"}, None, [],
     lambda root, output: ini_in(b"home\xe9/.config")(root, output) and b"Lens opened from " in output,
     "the settings file is made below HOME/.config and the lens opens"),
    ("program folder", [b"triplet.len"], None, {}, b"bin\xe9", [],
     lambda root, output: b"Lens opened from " in output, "the lens opens"),
]


def run(program, row):
    name, arguments, start, changes, program_in, typed, holds, meaning = row
    with run_session.run_folder("keru-names-") as root:
        config = run_session.first_start_folder(program, root)
        broot = root.encode()
        fixture = os.path.join(HERE, "lensentry", "triplet.len")
        shutil.copy(fixture, root)
        shutil.copy(fixture, os.path.join(broot, LENS))
        cwd = broot
        if start:
            cwd = os.path.join(broot, start)
            os.makedirs(cwd)
            shutil.copy(fixture, os.path.join(cwd, b"triplet.len"))
        environment = {k.encode(): v.encode() for k, v in run_session.headless_environment(root, config).items()}
        for key, value in changes.items():
            environment[key] = value.replace(b"{root}", broot).replace(b"{config}", config.encode())
        command = program.encode()
        if program_in:
            folder = os.path.join(broot, program_in)
            os.rename(os.path.dirname(run_session.program_folder(program, root)).encode(), folder)
            command = os.path.join(folder, os.path.basename(command))
        lines = typed + [TYPED]
        completed = subprocess.run([command] + arguments, input=b"".join(line + b"\n" for line in lines),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd, env=environment,
                                   timeout=240)
        output = completed.stdout
        failures = []
        if completed.returncode != 0:
            failures.append(f"exit code {completed.returncode}")
        if b"Exception Caught" in output or b"Conversion failed" in output:
            failures.append("an exception was reported")
        if b"typed line runs" not in output:
            failures.append("the typed line did not run")
        if not holds(broot, output):
            failures.append(f"not so: {meaning}")
        if failures:
            return [f"{name}: {'; '.join(failures)}\n{output.decode('utf-8', 'backslashreplace')}"]
    return []


if __name__ == "__main__":
    sys.exit(run_session.run_rows(ROWS, run))
