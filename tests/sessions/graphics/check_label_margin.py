#!/usr/bin/env python3
"""Counts the characters of each label right of a surface plot's colour bar, top to bottom,
as a reader of the exported picture sees them: the labels are drawn in the contrast colour
(black on white, white on black), each character a run of columns holding ink with a gap
before the next, so a label cut by the window's edge shows fewer. Decodes the PNG
independently of the program.

Usage: check_label_margin.py file.png   (in the run folder)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_png_colours import pixels, size  # noqa: E402


def main(name):
    with open(name, "rb") as f:
        data = f.read()
    width, height = size(data)
    colours = pixels(data)
    background = colours[0]
    ink = tuple(255 - c for c in background)
    # The labels begin right of the bar, the last column that holds another colour.
    bar = max(x for y in range(height) for x in range(width) if colours[y * width + x] not in (background, ink))
    inked = [[colours[y * width + x] == ink for x in range(bar + 1, width)] for y in range(height)]
    counts, y = [], 0
    while y < height:
        if not any(inked[y]):
            y += 1
            continue
        top = y
        while y < height and any(inked[y]):
            y += 1
        columns = [any(inked[r][x] for r in range(top, y)) for x in range(width - bar - 1)]
        counts.append(sum(1 for x, c in enumerate(columns) if c and (x == 0 or not columns[x - 1])))
    print(f"{name}: labels of {' '.join(map(str, counts))} characters")


if __name__ == "__main__":
    main(sys.argv[1])
