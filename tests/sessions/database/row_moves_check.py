"""Checks a saved table against row moves worked out here from the table the session
started with: the fixture of the same name beside this script.

Usage: row_moves_check.py <table> <move>...
A move is hide:FIRST:COUNT or only:FIRST:COUNT, rows counted from 1 as the sheet showed
them. Hiding moves the picked rows to just after the shown rows, which become fewer by
their count; showing only puts the picked rows first and shows just them. Rows keep their
order otherwise, the rows already hidden stay at the end, and no row is lost.
"""
import os
import re
import sys


def read_table(path):
    with open(path) as f:
        lines = f.read().split("\n")
    header, data = lines[0], [line for line in lines[3:] if line]
    shown = int(re.search(r"cdb(\d+)", header).group(1)) or len(data)
    return shown, data


def move(rows, shown, kind, first, count):
    picked = rows[first - 1:first - 1 + count]
    rest = rows[:first - 1] + rows[first - 1 + count:]
    if kind == "hide":
        shown -= count
        return rest[:shown] + picked + rest[shown:], shown
    return picked + rest, count


def main():
    saved, moves = sys.argv[1], sys.argv[2:]
    shown, rows = read_table(os.path.join(os.path.dirname(os.path.abspath(__file__)), saved))
    for m in moves:
        kind, first, count = m.split(":")
        rows, shown = move(rows, shown, kind, int(first), int(count))
    saved_shown, saved_rows = read_table(saved)
    labels = [row.split(",")[1] for row in rows]
    print(f"expected: {shown} of {len(rows)} shown: {' '.join(labels[:shown])}; then {' '.join(labels[shown:shown + 3])} ...")
    if (saved_shown, saved_rows) == (shown, rows):
        print("saved table: as expected")
    else:
        print(f"saved table differs: {saved_shown} shown, rows {saved_rows}")


main()
