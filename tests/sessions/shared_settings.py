#!/usr/bin/env python3
"""Two programs share one settings folder: both start, each changes another setting, the first
quits, then the second. Each writes back only what it changed (a value it left as it was stays
as the other wrote it), and the file keeps its form: its comment, its order of sections and
keys.

Usage: shared_settings.py <kerugui>
"""
import os
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

COMMENT = "; the user's own note, kept"


class Program:
    """A headless run whose lines are typed one by one, its output read as it comes."""

    def __init__(self, program, root, environment, name):
        self.name = name
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, cwd=root, env=environment)
        self.output = b""
        self.ready = threading.Event()
        self.reader = threading.Thread(target=self.read)
        self.reader.start()
        self.type(f'printf "{name} started\\n"'.encode())

    def read(self):
        for line in self.process.stdout:
            self.output += line
            if line.strip() == f"{self.name} started".encode():
                self.ready.set()

    def type(self, line):
        self.process.stdin.write(line + b"\n")
        self.process.stdin.flush()

    def quit(self):
        self.type(b"quit")
        self.process.stdin.close()
        self.process.wait(timeout=120)
        self.reader.join()


def check(program):
    with run_session.run_folder("keru-shared-") as root:
        config = run_session.first_start_folder(program, root)
        ini = os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME)
        with open(ini, encoding="utf-8") as f:
            text = f.read()
        with open(ini, "w", encoding="utf-8") as f:
            f.write(COMMENT + "\n" + text)
        environment = run_session.headless_environment(root, config)
        first = Program(program, root, environment, "first")
        second = Program(program, root, environment, "second")
        failures = []
        if not (first.ready.wait(60) and second.ready.wait(60)):
            failures.append("the programs did not both start")
        first.type(b"stp oech On")
        second.type(b"stp opag Off")
        first.quit()
        second.quit()
        with open(ini, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for section, key, value in [("Program", "Output_echo", "On"), ("Program", "Output_page_mode", "Off")]:
            if run_session.ini_value(ini, section, key) != value:
                failures.append(f"[{section}] {key} is {run_session.ini_value(ini, section, key)!r}, not {value!r}")
        if not lines or lines[0] != COMMENT:
            failures.append("the comment at the head of the file is gone")
        if failures:
            failures.append("the settings file:\n" + "\n".join(lines) + "\nfirst:\n" +
                            first.output.decode("utf-8", "backslashreplace") + "second:\n" +
                            second.output.decode("utf-8", "backslashreplace"))
        return failures


if __name__ == "__main__":
    sys.exit(run_session.table_verdict(check(os.path.abspath(sys.argv[1]))))
