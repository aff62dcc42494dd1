#!/usr/bin/env python3
"""A current folder holds at most 259 characters in the settings. One that long is kept at
start, and a file in it that cannot be opened is named whole in the error, its name after
the folder. A longer one, from the settings file at start or made current by cd, is said
with the folder, the reason and the folder that is current in its place; nothing is dropped
without a word.

Each row is one headless run with the lens folder of the settings file set to a folder of
the given length below the run folder, and typed lines; it holds when each expected text
({folder} the long folder, {root} the run folder) stands in the output and the settings file
keeps the folder that was current.

Usage: long_folders.py <kerugui>
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

TOO_LONG = ("The folder {too_long} is longer than the 259 characters the settings keep for a current "
            "folder; {in_its_place} is the current folder.")
SUB = "s" * 40

# (row, length of the folder in the settings, typed lines, texts expected, the lens folder the
# settings keep)
ROWS = [
    ("259 characters kept at start", 259, ["cd", "open lens current . nosuch.len yes"],
     ["Current lens directory is {folder}\n", "Cannot open {folder}/nosuch.len."], "{folder}"),
    ("260 characters said at start", 260, ["cd"],
     [TOO_LONG.format(too_long="{folder}", in_its_place="{root}/private/len"),
      "Current lens directory is {root}/private/len\n"], "{root}/private/len"),
    ("cd past 259 characters said", 230, ["cd 1 " + SUB, "cd"],
     [TOO_LONG.format(too_long="{folder}/" + SUB, in_its_place="{folder}"), "Current lens directory is {folder}\n"],
     "{folder}"),
]


def long_folder(root, length):
    """A folder below root whose path has length characters, made of steps of 50."""
    path = root
    while len(path) < length:
        path += "/" + "d" * min(50, length - len(path) - 1)
    os.makedirs(path + "/" + SUB)
    return path


def run(program, row):
    name, length, typed, expected, kept = row
    with run_session.run_folder("keru-long-") as root:
        config = run_session.first_start_folder(program, root)
        folder = long_folder(root, length)
        ini = os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME)
        with open(ini, encoding="utf-8") as f:
            text = f.read()
        with open(ini, "w", encoding="utf-8") as f:
            f.write(text.replace("Current_directory=" + root + "\n", "Current_directory=" + folder + "\n"))
        completed = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, cwd=root, text=True, timeout=240,
                                   env=run_session.headless_environment(root, config))
        kept_now = run_session.ini_value(ini, "Program", "Current_directory")
    missing = [e.format(folder=folder, root=root) for e in expected
               if e.format(folder=folder, root=root) not in completed.stdout]
    kept = kept.format(folder=folder, root=root)
    if missing or completed.returncode != 0 or kept_now != kept:
        return [f"{name}: exit code {completed.returncode}, missing {missing}, settings keep {kept_now!r} for "
                f"{kept!r}\n{completed.stdout}"]
    return []


if __name__ == "__main__":
    sys.exit(run_session.run_rows(ROWS, run))
