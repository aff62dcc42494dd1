#!/usr/bin/env python3
"""Compares the pixels of pictures a session saved as bitmaps, apart from the program's code.

Usage: same_pixels.py first.bmp second.bmp [first.bmp second.bmp ...]   (in the run folder)

Prints for each pair whether the two pictures have the same size and the same pixels, and
otherwise how many pixels differ.
"""
import os
import sys

# The shared reader is imported from its folder without leaving a compiled copy there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "graphics"))
from check_pictures import bmp_header, bmp_rows  # noqa: E402


def picture(name):
    with open(name, "rb") as f:
        data = f.read()
    _, _, _, _, width, height, _, bits, _, _ = bmp_header(data)
    palette = data[54:54 + 4 * 256] if bits == 8 else b""
    # Pixels by colour, not by palette index: two files may number their colours apart.
    rows = [[palette[4 * p:4 * p + 3] for p in row] for row in bmp_rows(data)]
    return width, height, rows


def compare(first, second):
    w1, h1, rows1 = picture(first)
    w2, h2, rows2 = picture(second)
    if (w1, h1) != (w2, h2):
        return "%s and %s: sizes differ, %dx%d and %dx%d" % (first, second, w1, h1, w2, h2)
    differing = sum(a != b for r1, r2 in zip(rows1, rows2) for a, b in zip(r1, r2))
    if differing == 0:
        return "%s and %s: the same %dx%d pixels" % (first, second, w1, h1)
    return "%s and %s: %d of %d pixels differ" % (first, second, differing, w1 * h1)


for i in range(1, len(sys.argv) - 1, 2):
    print(compare(sys.argv[i], sys.argv[i + 1]))
