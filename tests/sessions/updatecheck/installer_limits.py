#!/usr/bin/env python3
"""Limits of the installer download, with installers of real size (megabytes) from the test's
own server on 127.0.0.1, each row one headless run of check_updates that accepts the offer:

- a length of 5,000,000,000 bytes is refused before anything is written, with a message that
  says why, and nothing is left in the installer folder;
- a 16 MB installer sent steadily at 6 kB/s (every 15 s brings more than the 64 KiB that
  renew an exchange's deadline) is stopped at the first look, because it could not arrive
  within the whole download's 30 minutes, and says so;
- Esc typed while the download runs (headless: the injected key; no one there could answer the
  cancel question) ends the download at once, its part removed, and says so;
- a download the server redirects says so in a user's words, not with a function's name;
- a download killed half-way leaves its temporary file, which the next check removes before
  it writes anything, even when that check's download is then refused.

Each row also runs a line after the check, which must run. A row the program does not finish
within ROW_SECONDS fails.

Usage: installer_limits.py <kerugui>
"""
import hashlib
import http.server
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

FOLDER = "/CustomerSupportCenter/MorvaneDownload/"
VERSION_FILE = "LatestKERUInstaller.txt"
INSTALLER = "KeruSetupInstaller.run"
UPDATES = os.path.join("config", run_session.MAKER_FOLDER, "Updates")
OLD_INSTALLER = "KeruOldInstaller.run"
NEXT_LINE = b'printf "the next line runs\\n"'
ROW_SECONDS = int(os.environ.get("ROW_SECONDS", "60"))
MB = 1024 * 1024

TOO_LARGE = ("The installer on the update server is 5000000000 bytes long, more than an installer can be "
             "(4294967296 bytes); it is not downloaded.")
TOO_SLOW = "The installer comes too slowly to arrive within 30 minutes; the download has stopped."
REDIRECTED = "The update server sent the request to another address; redirects are refused."
CANCELLED = "The download of KERU was cancelled."


def installer_bytes(size):
    return bytes((k * 7 + k // 251) & 0xFF for k in range(size))


class Server:
    """The update folder: the version file of the newer release, whose checksum is that of an
    installer of size bytes, and the installer sent as the row's way says."""

    def __init__(self, size, way, rate=0):
        self.installer = installer_bytes(size)
        with open(os.path.join(HERE, "newer" + FOLDER + VERSION_FILE), "rb") as f:
            words = f.read().split(b" ", 5)
        words[4] = hashlib.sha256(self.installer).hexdigest().encode()
        self.version_file = b" ".join(words)
        self.way = way
        self.rate = rate
        self.sent = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, format, *args):
                pass

            def do_GET(self):
                server.answer(self)

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.http.serve_forever, daemon=True).start()
        self.address = f"http://127.0.0.1:{self.http.server_address[1]}"

    def answer(self, request):
        if request.path == FOLDER + VERSION_FILE:
            request.send_response(200)
            request.send_header("Content-Length", str(len(self.version_file)))
            request.end_headers()
            request.wfile.write(self.version_file)
            return
        if request.path != FOLDER + INSTALLER or self.way == "missing":
            request.send_error(404)
            return
        if self.way == "redirect":
            request.send_response(302)
            request.send_header("Location", self.address + "/elsewhere/" + INSTALLER)
            request.send_header("Content-Length", "0")
            request.end_headers()
            return
        request.send_response(200)
        request.send_header("Content-Length", "5000000000" if self.way == "huge" else str(len(self.installer)))
        request.end_headers()
        # Ten pieces a second at the rate, or all at once; a client that hangs up ends it.
        piece = max(1, self.rate // 10) if self.rate else len(self.installer)
        try:
            for at in range(0, len(self.installer), piece):
                request.wfile.write(self.installer[at:at + piece])
                request.wfile.flush()
                self.sent = at + piece
                if self.rate:
                    time.sleep(piece / self.rate)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def close(self):
        self.http.shutdown()
        self.http.server_close()


def prepare(program, root, address):
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(config, run_session.MAKER_FOLDER))
    session = run_session.Session()
    session.ini_entries = [("Program", "Check_for_updates", "Off"), ("Update", "Address", address + FOLDER)]
    master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy")
    run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME),
                          os.path.join(master, run_session.INI_NAME), session, root)
    shutil.copytree(os.path.join(master, "private"), os.path.join(root, "private"))
    updates = os.path.join(root, UPDATES)
    os.makedirs(updates, mode=0o700)
    shutil.copy(os.path.join(HERE, OLD_INSTALLER), updates)
    environment = run_session.headless_environment(root, config)
    environment["KERU_TEST_LOOPBACK_HTTP"] = "1"
    environment["KERU_DIALOG_ANSWERS"] = "ok"
    environment["KERU_BOX_ANSWERS"] = "yes"
    return environment


def start(program, root, environment, lines):
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               cwd=root, env=environment)
    # The input ends when finish() reads the output: a killed run's input stays open.
    process.stdin.write(b"".join(line + b"\n" for line in lines))
    process.stdin.flush()
    return process


def finish(process, root):
    """The output, and whether the program ended in time (else it is killed)."""
    try:
        output, _ = process.communicate(timeout=ROW_SECONDS)
        ended = True
    except subprocess.TimeoutExpired:
        process.kill()
        output, _ = process.communicate()
        ended = False
    return output.decode("utf-8", "backslashreplace").replace(root, "{root}"), ended


def check_output(finished, said, started, within):
    output, ended = finished
    if not ended:
        return [f"the program did not end within {ROW_SECONDS} s"]
    problems = []
    for text in said:
        if text not in output:
            problems.append(f"not said: {text!r}")
    if "the next line runs" not in output:
        problems.append("the line after the check did not run")
    if "QevDownloadUpdateInstaller" in output:
        problems.append("a function's name is shown")
    if time.monotonic() - started > within:
        problems.append(f"took {time.monotonic() - started:.0f} s, more than {within} s")
    return problems


def left_in(root):
    return sorted(os.listdir(os.path.join(root, UPDATES)))


def run_row(program, size, way, rate, typed, said, within):
    server = Server(size, way, rate)
    try:
        with run_session.run_folder("keru-installer-") as root:
            environment = prepare(program, root, server.address)
            started = time.monotonic()
            finished = finish(start(program, root, environment, [b"check_updates"] + typed + [NEXT_LINE]), root)
            problems = check_output(finished, said, started, within)
            if left_in(root) != [OLD_INSTALLER]:
                problems.append(f"the installer folder holds {left_in(root)}")
            return problems, finished[0]
    finally:
        server.close()


def killed_download(program):
    """A download killed half-way, then a check whose download is refused for its length."""
    slow = Server(3 * MB, "whole", 200 * 1024)
    huge = Server(3 * MB, "huge")
    try:
        with run_session.run_folder("keru-installer-") as root:
            environment = prepare(program, root, slow.address)
            process = start(program, root, environment, [b"check_updates"])
            problems = []
            left = []
            deadline = time.monotonic() + ROW_SECONDS
            while time.monotonic() < deadline and (slow.sent < MB or not left):
                time.sleep(0.1)
                left = [n for n in left_in(root) if n != OLD_INSTALLER]
            process.send_signal(signal.SIGKILL)
            process.communicate()
            if not left:
                problems.append("no download was under way when the program was killed")
            ini = os.path.join(root, "config", run_session.MAKER_FOLDER, run_session.INI_NAME)
            with open(ini, encoding="utf-8") as f:
                text = f.read()
            with open(ini, "w", encoding="utf-8") as f:
                f.write(text.replace(slow.address, huge.address))
            started = time.monotonic()
            finished = finish(start(program, root, environment, [b"check_updates", NEXT_LINE]), root)
            problems += check_output(finished, [TOO_LARGE], started, 20)
            if left_in(root) != [OLD_INSTALLER]:
                problems.append(f"after the next check the installer folder holds {left_in(root)}")
            return problems, finished[0]
    finally:
        slow.close()
        huge.close()


ROWS = [
    ("a length of 5,000,000,000 bytes", lambda p: run_row(p, 3 * MB, "huge", 0, [], [TOO_LARGE], 20)),
    ("16 MB at a steady 6 kB/s", lambda p: run_row(p, 16 * MB, "whole", 6 * 1024, [], [TOO_SLOW], 40)),
    ("Esc typed while 3 MB come at 30 kB/s", lambda p: run_row(p, 3 * MB, "whole", 30 * 1024, [b"\x1bkey Esc"],
                                                                [CANCELLED], 20)),
    ("a redirected installer", lambda p: run_row(p, 3 * MB, "redirect", 0, [], [REDIRECTED], 20)),
    ("a download killed half-way", killed_download),
]


def run(program, row):
    name, check = row
    problems, output = check(program)
    if not problems:
        return []
    return [f"{name}: {'; '.join(problems)}\n{output}"]


if __name__ == "__main__":
    sys.exit(run_session.run_rows(ROWS, run))
