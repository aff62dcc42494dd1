"""Prints a file the program wrote, each line marked, or that it is missing."""
import sys

path = sys.argv[1]
try:
    with open(path, encoding="utf-8") as f:
        for line in f:
            print(f"{path}| {line.rstrip()}")
except FileNotFoundError:
    print(f"{path}: missing")
