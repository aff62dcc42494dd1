#!/usr/bin/env python3
"""Prints text files a session wrote, each line after the file's name (in the run folder).

Usage: show_files.py file...
"""
import sys

for name in sys.argv[1:]:
    try:
        with open(name, "rb") as f:
            data = f.read()
    except OSError:
        print(f"{name}: missing")
        continue
    ends = "CR-LF" if b"\r\n" in data else "LF"
    count = data.count(b"\n")
    print(f"{name}: {count} lines, {ends}")
    for line in data.decode("ascii").splitlines():
        print(f"  {line}")
