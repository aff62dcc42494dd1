#!/usr/bin/env python3
"""Runs the workbench headless on one session file and compares its transcript.

Usage: run_session.py <kerugui> <session file>

The program runs in a fresh temporary folder that holds its XDG_CONFIG_HOME, its
private folder and the session's fixtures; see README.md for the session format.
"""
import functools
import http.server
import os
import posixpath
import pwd
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

INI_NAME = "KERUx64.ini"
MAKER_FOLDER = os.path.join("Qevdon Research Corporation", "Keru")
NUMBER = re.compile(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?")
# What the program prints depends on the length of its run folder's path: a text window
# breaks its lines after 128 characters, a prepared message and a typed line are cut at
# their buffers' lengths, a socket's path holds 107 bytes. Run folders are made in /tmp
# whatever TMPDIR says, so that their paths have one length and every run prints what the
# transcripts hold.
RUN_PARENT = "/tmp"
# The repository, whose sources the tests that list a rule's callers read.
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Session:
    def __init__(self):
        self.arguments = []
        self.exit_code = 0
        self.box_answers = []
        self.dialog_answers = []
        self.ini_entries = []        # (section, key, value)
        self.fixtures = []
        self.make_ini = True
        self.make_private = True
        self.environment = {}
        self.served = None           # folder beside the session served over loopback http
        self.rates = {}              # served file name: bytes a second
        self.own_folder = False
        self.own_public = False      # a public folder of the run, its stock-lens folder writable
        self.folders = []            # empty folders made in the run folder
        self.specials = []           # (name, "fifo", "zero-link" or "open-folder") made in the run folder
        self.listings = []           # folders whose entries are shown after the run
        self.ini_checks = []         # (section, key) shown after the run
        self.scripts = []            # checks beside the session run after it, with arguments
        self.clients = []            # (typed lines before it, script and arguments) run meanwhile
        self.user = None             # runs the program as this user, the run folder theirs
        self.read_only = []          # folders of the run the program may not write
        self.typed = []
        self.expected = []           # (text, significant digits or None)


def parse(path):
    session = Session()
    digits = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("> ") or line == ">":
                typed = line[2:]
                session.typed.append(typed)
                session.expected.append(("> " + typed, digits))
            elif line.startswith(("# key ", "# menu ", "# wait ", "# click ", "# drag ", "# buttons ", "# placement ")) or line in ("# clipboard", "# windows", "# placement", "# status", "# buttons", "# cell"):
                # Pressed and chosen in order with the typed lines; the program echoes nothing.
                word, _, rest = line[2:].partition(" ")
                session.typed.append("\x1b" + word + " " + rest.strip())
            elif line.startswith("#"):
                directive = line[1:].strip()
                if not directive or directive.startswith("#"):
                    continue
                word, _, rest = directive.partition(" ")
                rest = rest.strip()
                if word == "args":
                    session.arguments = shlex.split(rest)
                elif word == "exit":
                    session.exit_code = int(rest)
                elif word == "box":
                    session.box_answers += [a.strip() for a in rest.split(";")]
                elif word == "dialog":
                    session.dialog_answers.append(rest)
                elif word == "ini":
                    section, _, entry = rest.partition(" ")
                    key, _, value = entry.partition("=")
                    session.ini_entries.append((section, key.strip(), value))
                elif word == "digits":
                    digits = int(rest) if rest else None
                elif word == "fixture":
                    name, _, folder = rest.partition(" ")
                    session.fixtures.append((name, folder.strip()))
                elif word == "no-ini":
                    session.make_ini = False
                elif word == "no-private":
                    session.make_private = False
                elif word == "gfx-dump":
                    session.environment["KERU_GFX_DUMP"] = "1"
                elif word == "serve":
                    session.served = rest
                elif word == "trickle":
                    name, _, rate = rest.partition(" ")
                    session.rates[name] = int(rate)
                elif word == "folder":
                    session.folders.append(rest)
                elif word in ("fifo", "zero-link", "open-folder"):
                    session.specials.append((rest, word))
                elif word == "after-ls":
                    session.listings.append(rest)
                elif word == "after-script":
                    session.scripts.append(shlex.split(rest))
                elif word == "client":
                    session.clients.append((len(session.typed), shlex.split(rest)))
                elif word == "own-folder":
                    session.own_folder = True
                elif word == "own-public":
                    session.own_public = True
                    session.ini_entries.append(("Program", "Public_directory", "{root}/public"))
                elif word == "after-ini":
                    section, _, key = rest.partition(" ")
                    session.ini_checks.append((section, key.strip()))
                elif word == "user":
                    session.user = rest
                elif word == "read-only":
                    session.read_only.append(rest)
                elif word == "env":
                    name, _, value = rest.partition("=")
                    session.environment[name] = value
                else:
                    raise SystemExit(f"{path}:{number}: unknown directive #{word}")
            else:
                session.expected.append((line, digits))
    return session


def run_folder(prefix):
    """A fresh run folder, /tmp/<prefix> and 8 random characters, removed afterwards."""
    return tempfile.TemporaryDirectory(prefix=prefix, dir=RUN_PARENT)


def write_ini(path, master, session, root):
    shutil.copyfile(master, path)
    # Errors stay on the message line, as a batch run wants them, unless a session asks
    # for the warning box.
    # Names typed without a folder land in the session's own folder, never in the build's
    # public lens folder, unless the session names another.
    entries = [("Program", "Private_directory", os.path.join(root, "private")), ("Program", "No_error_boxes", "On"),
               ("Program", "Current_directory", root)]
    entries += [(s, k, v.replace("{root}", root)) for s, k, v in session.ini_entries]
    sections = {}
    order = []
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                order.append(current)
                sections[current] = []
            elif current is not None and line.strip():
                sections[current].append(line)
    for section, key, value in entries:
        if section not in sections:
            order.append(section)
            sections[section] = []
        lines = [l for l in sections[section] if l.split("=", 1)[0].strip() != key]
        sections[section] = lines + [f"{key}={value}"]
    with open(path, "w", encoding="utf-8") as f:
        for section in order:
            f.write(f"[{section}]\n")
            for line in sections[section]:
                f.write(line + "\n")


def headless_environment(root, config):
    """The environment of a headless run in the run folder root, its configuration under
    config: no answers for questions and dialogs but those the caller adds."""
    environment = dict(os.environ)
    environment.update({
        "XDG_CONFIG_HOME": config,
        "XDG_RUNTIME_DIR": root,
        "TMPDIR": root,
        "HOME": root,
        "KERU_HEADLESS": "1",
        "KERU_FAKE_CLOCK": "1",
        "QT_QPA_PLATFORM": "offscreen",
        "LC_ALL": "C.UTF-8",
    })
    environment.pop("KERU_BOX_ANSWERS", None)
    environment.pop("KERU_DIALOG_ANSWERS", None)
    return environment


def first_start_folder(program, root):
    """Fills a run folder as a first start leaves it: the master INI in config/ and a copy of
    the master private folder. Returns the config folder."""
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(config, MAKER_FOLDER))
    write_ini(os.path.join(config, MAKER_FOLDER, INI_NAME), os.path.join(master, INI_NAME), Session(), root)
    shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"), symlinks=True)
    return config


def run_typed(program, typed, fixtures, box_answers=None, read_back=()):
    """Runs the program headless once on the typed lines, in a fresh run folder that holds
    the master INI and private folder and a copy of each fixture file; box_answers are the
    message boxes' answers apart by ";". Returns the output (standard error in it) and the
    text of each file of the run folder named in read_back, None for one that is missing."""
    with run_folder("keru-typed-") as root:
        config = first_start_folder(program, root)
        for fixture in fixtures:
            shutil.copy(fixture, root)
        environment = headless_environment(root, config)
        if box_answers:
            environment["KERU_BOX_ANSWERS"] = box_answers
        os.chmod(root, 0o700)
        run = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, timeout=240)
        files = {}
        for name in read_back:
            path = os.path.join(root, name)
            files[name] = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    return run.stdout, files


def run_prepared(program, root, config, lines, box_answers=None, dialog_answers=(), command=None, **options):
    """Runs the program headless once on the typed lines (bytes) in the run folder root made
    by first_start_folder, whose config it returns; {root} in a line or a dialog answer is
    the run folder. command runs in place of the program alone, options go to the run.
    Returns the exit code and the output (standard error in it) with {root} for the folder."""
    environment = headless_environment(root, config)
    if box_answers:
        environment["KERU_BOX_ANSWERS"] = box_answers
    if dialog_answers:
        environment["KERU_DIALOG_ANSWERS"] = ";".join(answer.replace("{root}", root) for answer in dialog_answers)
    typed = [line.replace(b"{root}", root.encode()) for line in lines]
    result = subprocess.run(command or [program], input=b"".join(line + b"\n" for line in typed),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120,
                            **options)
    return result.returncode, result.stdout.replace(root.encode(), b"{root}")


def table_verdict(failures):
    """A table script's exit status: each failed row printed, 1 when there is one."""
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


def run_rows(rows, run):
    """A table script whose rows each run the program named by its first argument: the exit
    status of run(program, row) over every row, each returning its failures."""
    program = os.path.abspath(sys.argv[1])
    return table_verdict([failure for row in rows for failure in run(program, row)])


def ini_value(path, section, key):
    current = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("[") and line.endswith("]"):
                    current = line[1:-1]
                elif current == section and line.split("=", 1)[0].strip() == key:
                    return line.split("=", 1)[1]
    return None


def program_folder(program, root):
    """The program with its public folder, master copy, libraries and tools in a folder
    of the run, so that folders it makes beside itself stay there."""
    source = os.path.dirname(program)
    target = os.path.join(root, "bin")
    os.makedirs(target)
    for name in os.listdir(source):
        if name == "private":
            continue
        path = os.path.join(source, name)
        if name == os.path.basename(program):
            try:
                os.link(path, os.path.join(target, name))
            except OSError:
                shutil.copy2(path, os.path.join(target, name))
        else:
            os.symlink(path, os.path.join(target, name))
    return os.path.join(target, os.path.basename(program))


def as_user(user, root, read_only, command):
    """The command run as the user: the run folder and what was made in it become theirs
    (never a file linked from the build), then the read-only folders lose their write
    permission, which binds a user who is not root."""
    entry = pwd.getpwnam(user)
    for folder, folders, files in os.walk(root):
        for name in [folder] + [os.path.join(folder, f) for f in folders + files]:
            info = os.lstat(name)
            if not stat.S_ISLNK(info.st_mode) and (stat.S_ISDIR(info.st_mode) or info.st_nlink == 1):
                os.chown(name, entry.pw_uid, entry.pw_gid)
    for folder in read_only:
        os.chmod(os.path.join(root, folder), 0o555)
    return ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups", "--"] + command


def source_files(tops, endings=(".cpp",)):
    """(path from the repository, text) of every source file below the repository's folders
    tops whose name ends in one of endings: where a test looks for the callers of a rule."""
    for top in tops:
        for folder, _, names in os.walk(os.path.join(SOURCE_ROOT, top)):
            for name in names:
                if name.endswith(endings):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(path, SOURCE_ROOT), f.read()


def public_folder(program, root):
    """The build's public folder as links in the run folder, with bin and bin/lmo folders of
    their own, so that a session's fixtures add stock-lens catalogs and nothing of the build
    is written."""
    source = os.path.join(os.path.dirname(program), "public")
    for below in ("", "bin", os.path.join("bin", "lmo")):
        os.makedirs(os.path.join(root, "public", below))
        for name in os.listdir(os.path.join(source, below)):
            if os.path.join(below, name) not in ("bin", os.path.join("bin", "lmo")):
                os.symlink(os.path.join(source, below, name), os.path.join(root, "public", below, name))


def rounded(text, digits):
    if digits is None:
        return text
    def one(match):
        value = float(match.group(0))
        return f"{value:.{digits}g}" if value != 0 else "0"
    return NUMBER.sub(one, text)


def matches(expected, actual, digits):
    pattern = "^" + ".*".join(re.escape(rounded(part, digits)) for part in expected.split("{*}")) + "$"
    return re.match(pattern, rounded(actual, digits), re.S) is not None


def compare(session, output):
    actual = output.splitlines()
    problems = []
    for i in range(max(len(actual), len(session.expected))):
        want = session.expected[i] if i < len(session.expected) else None
        got = actual[i] if i < len(actual) else None
        if want is None:
            problems.append(f"line {i + 1}: unexpected {got!r}")
        elif got is None:
            problems.append(f"line {i + 1}: missing {want[0]!r}")
        elif not matches(want[0], got, want[1]):
            problems.append(f"line {i + 1}: expected {want[0]!r}\n{' ' * (len(str(i + 1)) + 7)}got      {got!r}")
        if len(problems) >= 5:
            break
    return problems


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files, those named in rates (file name: bytes a second) at that rate, as a slow
    line brings them."""

    def __init__(self, *args, rates=None, **kwargs):
        self.rates = rates or {}
        super().__init__(*args, **kwargs)

    def log_message(self, format, *args):
        pass

    def copyfile(self, source, outputfile):
        rate = self.rates.get(posixpath.basename(urllib.parse.urlsplit(self.path).path))
        if not rate:
            return super().copyfile(source, outputfile)
        # Ten pieces a second; a client that hangs up ends the sending.
        piece = max(1, rate // 10)
        try:
            while data := source.read(piece):
                outputfile.write(data)
                outputfile.flush()
                time.sleep(len(data) / rate)
        except (BrokenPipeError, ConnectionResetError):
            pass


def serve(folder, rates=None, handler=QuietHandler, **options):
    """Serves the folder on 127.0.0.1 only, on a free port; returns the server's address.
    Files named in rates (file name: bytes a second) are sent at that rate; a handler of the
    caller's own takes the options."""
    handler = functools.partial(handler, directory=folder, rates=rates, **options)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}"


def run_with_clients(session, command, typed, root, environment, folder):
    """The program with its typed lines held back at each client: the client runs, talking
    to the program, and the lines after it follow once it has ended. The clients' output
    comes after the program's."""
    program = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, cwd=root, env=environment, text=True)
    chunks = []
    reader = threading.Thread(target=lambda: chunks.append(program.stdout.read()))
    reader.start()
    written = 0
    client_output = ""
    for position, script in session.clients:
        program.stdin.write("".join(typed[written:position]))
        program.stdin.flush()
        written = position
        client = subprocess.run([sys.executable, os.path.join(folder, script[0])] + script[1:],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, env=environment,
                                text=True, timeout=60)
        client_output += client.stdout
    program.stdin.write("".join(typed[written:]))
    program.stdin.close()
    program.wait(timeout=120)
    reader.join()
    return subprocess.CompletedProcess(command, program.returncode, "".join(chunks)), client_output


def main():
    program, session_path = sys.argv[1], os.path.abspath(sys.argv[2])
    session = parse(session_path)
    if session.served:
        address = serve(os.path.join(os.path.dirname(session_path), session.served), session.rates)
        port = address.rsplit(":", 1)[1]
        session.ini_entries = [(s, k, v.replace("{server}", address).replace("{port}", port))
                               for s, k, v in session.ini_entries]
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    with run_folder("keru-session-") as root:
        config = os.path.join(root, "config")
        os.makedirs(os.path.join(config, MAKER_FOLDER))
        if session.make_ini:
            write_ini(os.path.join(config, MAKER_FOLDER, INI_NAME), os.path.join(master, INI_NAME), session, root)
        if session.make_private:
            shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
        for folder in session.folders:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, kind in session.specials:
            path = os.path.join(root, name)
            # Private, as the program's own folders are, so that the special file is what
            # the program meets there.
            os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
            # A FIFO or a link stands in place of what the master copy put there.
            if kind != "open-folder" and os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            if kind == "fifo":
                os.mkfifo(path)
            elif kind == "open-folder":
                os.makedirs(path, exist_ok=True)
                os.chmod(path, 0o777)
            else:
                os.symlink("/dev/zero", path)
        if session.own_public:
            public_folder(program, root)
        for name, folder in session.fixtures:
            target = os.path.join(root, folder)
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(os.path.dirname(session_path), name), target)
        environment = headless_environment(root, config)
        # Message boxes take "# box" answers alone; without any they take the button words
        # among the "# dialog" answers, in order, as a user's KERU_DIALOG_ANSWERS does.
        if session.box_answers:
            environment["KERU_BOX_ANSWERS"] = ";".join(session.box_answers)
        if session.dialog_answers:
            # Set but empty would be one answer that cancels.
            environment["KERU_DIALOG_ANSWERS"] = ";".join(session.dialog_answers).replace("{root}", root)
        environment.update({k: v.replace("{root}", root) for k, v in session.environment.items()})
        os.chmod(root, 0o700)
        arguments = [a.replace("{root}", root) for a in session.arguments]
        executable = program_folder(program, root) if session.own_folder else program
        typed = [l.replace("{root}", root) + "\n" for l in session.typed]
        command = [executable] + arguments
        if session.user:
            command = as_user(session.user, root, session.read_only, command)
        if session.clients:
            run, client_output = run_with_clients(session, command, typed, root, environment,
                                                  os.path.dirname(session_path))
        else:
            run = subprocess.run(command, input="".join(typed),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, env=environment,
                                 text=True, timeout=120)
            client_output = ""
        run.stdout += client_output
        ini = os.path.join(config, MAKER_FOLDER, INI_NAME)
        for section, key in session.ini_checks:
            value = ini_value(ini, section, key)
            run.stdout += f"[{section}] {key}" + (" missing" if value is None else "=" + value) + "\n"
        for folder in session.listings:
            path = os.path.join(root, folder)
            entries = " ".join(sorted(os.listdir(path))) if os.path.isdir(path) else "missing"
            run.stdout += f"{folder}: {entries}\n"
        for script in session.scripts:
            check = subprocess.run([sys.executable, os.path.join(os.path.dirname(session_path), script[0])] + script[1:],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root, text=True, timeout=60)
            run.stdout += check.stdout
        output = run.stdout.replace(root, "{root}")
    problems = compare(session, output)
    if run.returncode != session.exit_code:
        problems.append(f"exit code {run.returncode}, expected {session.exit_code}")
    if problems:
        print(f"{session_path}: transcript differs", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        print("---- whole transcript ----", file=sys.stderr)
        print(output, file=sys.stderr, end="")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
