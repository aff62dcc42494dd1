#!/usr/bin/env python3
"""Names on Linux are bytes: a program argument, the folder the program starts in, the
settings folder (XDG_CONFIG_HOME, or HOME without it), the runtime folder (XDG_RUNTIME_DIR),
the program's own folder and every folder the settings name (the private, current and public
folders) may hold a byte that is not UTF-8 (Latin-1 "é", 0xE9). The program starts in each
case, runs the typed lines and ends with exit code 0; a name is used byte for byte, shown
with the byte escaped (\\xE9), and kept so in the settings; a start-up command keeps its byte.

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
TYPED = b'printf "typed line runs\\n"'
UPDATES = os.path.join(run_session.MAKER_FOLDER, "Updates").encode()
INSTALLER = os.path.join(UPDATES, b"KeruSetupInstaller.run")
# Not passed on to the program: the row's installer folder is a link planted in its place.
PLANTED = b"KERU_ROW_PLANTED_LINK"


def shown(path):
    return path.replace(b"\xe9", b"\\xE9")


def opened(path):
    return lambda root, output: b"Lens opened from " + shown(os.path.join(root, path)) + b"." in output


def ini_in(folder):
    return lambda root, output: os.path.isfile(os.path.join(root, folder, INI))


def kept(key, folder):
    """The settings still name the folder, byte for byte, after the run."""
    def holds(root, output):
        with open(os.path.join(root, b"config", INI), "rb") as f:
            return key + b"=" + os.path.join(root, folder) in f.read().split(b"\n")
    return holds


def both(*checks):
    return lambda root, output: all(check(root, output) for check in checks)


def listens(root, output):
    """The socket listens in the runtime folder named, and Qt made no folder of another name."""
    return (b"The data-exchange server listens at " + shown(os.path.join(root, b"run\xe9/keru/kerugui.sock"))
            in output and sorted(n for n in os.listdir(root) if n.startswith(b"run")) == [b"run\xe9"])


# (row, arguments, start folder below the run folder, environment changes ({root}, {config}
# replaced), program in a folder of that name, settings of [Program] naming folders of the run
# (each made), typed lines, what must hold (run folder, output), what it means)
ROWS = [
    ("lens argument", [LENS], None, {}, None, {}, [], opened(LENS), "the lens opens"),
    ("same name typed in open", [], None, {}, None, {}, [b'open lens current . "' + LENS + b'" yes'], opened(LENS),
     "the lens opens"),
    ("start-up command", [b"-S", b'printf "caf\xe9 from -S\\n"'], None, {}, None, {}, [],
     lambda root, output: b"caf\xe9 from -S" in output, "the command runs with its byte"),
    ("start folder, relative -P", [b"-P", b"../config/" + INI, b"triplet.len"], LATIN1, {}, None, {}, [],
     opened(os.path.join(LATIN1, b"triplet.len")), "the lens in the start folder opens"),
    ("XDG_CONFIG_HOME", [b"triplet.len"], None, {b"XDG_CONFIG_HOME": b"{root}/conf\xe9"}, None, {}, [],
     lambda root, output: ini_in(b"conf\xe9")(root, output) and b"Lens opened from " in output,
     "the settings file is made in the folder named and the lens opens"),
    ("HOME", [b"triplet.len"], None, {b"XDG_CONFIG_HOME": b"", b"HOME": b"{root}/home\xe9"}, None, {}, [],
     lambda root, output: ini_in(b"home\xe9/.config")(root, output) and b"Lens opened from " in output,
     "the settings file is made below HOME/.config and the lens opens"),
    ("program folder", [b"triplet.len"], None, {}, b"bin\xe9", {}, [],
     lambda root, output: b"Lens opened from " in output, "the lens opens"),
    ("private folder in the settings", [], None, {}, None, {b"Private_directory": b"priv\xe9"},
     [b"open lens current . triplet.len yes", b'file_save_under lens private . "saved.len"',
      b"open lens private . saved.len yes"],
     both(opened(b"priv\xe9/saved.len"), kept(b"Private_directory", b"priv\xe9")),
     "the lens is saved into the private folder and opens from it, which the settings keep"),
    ("current folder in the settings", [], None, {}, None, {b"Current_directory": b"cur\xe9"},
     [b"open lens current . triplet.len yes"], both(opened(b"cur\xe9/triplet.len"), kept(b"Current_directory", b"cur\xe9")),
     "the lens opens from the current folder, which the settings keep"),
    ("current text folder in the settings", [], None, {}, None, {b"Current_text_directory": b"txt\xe9"},
     [b"file_print name current . notes.txt"],
     both(lambda root, output: b"notes of the text folder" in output, kept(b"Current_text_directory", b"txt\xe9")),
     "a text file is read from the current text folder, which the settings keep"),
    ("public folder in the settings", [], None, {}, None, {b"Public_directory": b"pub\xe9"},
     [b"open lens public len cooke_triplet.len yes"],
     both(opened(b"pub\xe9/len/cooke_triplet.len"), kept(b"Public_directory", b"pub\xe9")),
     "a sample lens opens from the public folder, which the settings keep"),
    ("XDG_RUNTIME_DIR", [], None, {b"XDG_RUNTIME_DIR": b"{root}/run\xe9"}, None, {}, [b"dde_server On"], listens,
     "the socket listens in the runtime folder named, and no other folder is made"),
    ("HOME, a text window printed", [], None, {b"HOME": b"{root}/home\xe9"}, None, {},
     [b'prt "a line to print"', b'print_text_window 0, 0, ""'],
     lambda root, output: os.path.isfile(os.path.join(root, b"home\xe9/Documents/keru-prints/print-1.pdf")),
     "the print goes into a PDF file in the documents folder below HOME, named byte for byte"),
    ("XDG_CONFIG_HOME, an update downloaded", [], None,
     {b"XDG_CONFIG_HOME": b"{root}/conf\xe9", b"KERU_TEST_LOOPBACK_HTTP": b"1", b"KERU_DIALOG_ANSWERS": b"ok"}, None,
     {}, [b"check_updates"],
     lambda root, output: shown(os.path.join(root, b"conf\xe9", INSTALLER)) in output,
     "the installer goes into the settings folder, named with its byte escaped"),
    ("XDG_CONFIG_HOME, its installer folder a link", [], None,
     {b"XDG_CONFIG_HOME": b"{root}/conf\xe9", b"KERU_TEST_LOOPBACK_HTTP": b"1", b"KERU_DIALOG_ANSWERS": b"ok",
      PLANTED: b"1"}, None, {}, [b"check_updates"],
     lambda root, output: b"The installer folder " + shown(os.path.join(root, b"conf\xe9", UPDATES)) +
     b" is not a folder of the user's own that only the user can write to." in output,
     "the installer folder is refused by its name, with its byte escaped"),
]


def prepare_folders(program, root, settings, config):
    """Makes each folder the settings name and writes the names into the INI file."""
    broot = root.encode()
    for key, name in settings.items():
        folder = os.path.join(broot, name)
        if key == b"Private_directory":
            shutil.copytree(os.path.join(broot, b"private"), folder, symlinks=True)
        elif key == b"Public_directory":
            os.symlink(os.path.join(os.path.dirname(program), "public").encode(), folder)
        else:
            os.makedirs(folder)
            shutil.copy(os.path.join(HERE, "lensentry", "triplet.len").encode(), folder)
            with open(os.path.join(folder, b"notes.txt"), "wb") as f:
                f.write(b"notes of the text folder\n")
    ini = os.path.join(config.encode(), INI)
    with open(ini, "rb") as f:
        lines = [line for line in f.read().split(b"\n") if line.split(b"=")[0] not in settings]
    at = lines.index(b"[Program]") + 1
    lines[at:at] = [key + b"=" + os.path.join(broot, name) for key, name in settings.items()]
    with open(ini, "wb") as f:
        f.write(b"\n".join(lines))


def serve_update(root, planted):
    """The update server of the sessions' newer release, named in the settings file that
    XDG_CONFIG_HOME names; planted, the installer folder there is a link to another folder."""
    address = run_session.serve(os.path.join(HERE, "updatecheck", "newer"))
    folder = os.path.join(root.encode(), b"conf\xe9", run_session.MAKER_FOLDER.encode())
    os.makedirs(folder)
    if planted:
        os.makedirs(os.path.join(root.encode(), b"elsewhere"))
        os.symlink(os.path.join(root.encode(), b"elsewhere"), os.path.join(folder, b"Updates"))
    with open(os.path.join(folder, run_session.INI_NAME.encode()), "wb") as f:
        f.write(f"[Program]\nCheck_for_updates=Off\n[Update]\nAddress={address}/CustomerSupportCenter/"
                "MorvaneDownload/\n".encode())


def run(program, row):
    name, arguments, start, changes, program_in, settings, typed, holds, meaning = row
    with run_session.run_folder("keru-names-") as root:
        config = run_session.first_start_folder(program, root)
        broot = root.encode()
        fixture = os.path.join(HERE, "lensentry", "triplet.len")
        shutil.copy(fixture, root)
        shutil.copy(fixture, os.path.join(broot, LENS))
        prepare_folders(program, root, settings, config)
        if b"KERU_TEST_LOOPBACK_HTTP" in changes:
            serve_update(root, PLANTED in changes)
        if b"HOME" in changes and b"XDG_CONFIG_HOME" not in changes:
            os.makedirs(os.path.join(broot, b"home\xe9"), mode=0o700)
        if b"XDG_RUNTIME_DIR" in changes:
            os.makedirs(os.path.join(broot, b"run\xe9"), mode=0o700)
        cwd = broot
        if start:
            cwd = os.path.join(broot, start)
            os.makedirs(cwd)
            shutil.copy(fixture, os.path.join(cwd, b"triplet.len"))
        environment = {k.encode(): v.encode() for k, v in run_session.headless_environment(root, config).items()}
        for key, value in changes.items():
            if key != PLANTED:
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
