#!/usr/bin/env python3
"""Reads pictures of point-spread perspectives, apart from the program's code, and tells
whether each perspective's plane shows profiles apart or a solid slab.

Usage: check_perspective_slab.py picture box...   (in the run folder)

A box is the plane's rectangle as fractions of the picture, "x0,y0,x1,y1" from the top left.
A plane of profiles drawn apart inks some third of its rectangle (a line every three pixels
across half of it); profiles run together into a slab ink nearly all of it. Prints per box
whether under half of it is ink.
"""
import subprocess
import sys


def ink_fraction(path, box):
    size = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, check=True,
                          text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    x0, y0, x1, y1 = (float(v) for v in box.split(","))
    x, y, w, h = int(x0 * width), int(y0 * height), int((x1 - x0) * width), int((y1 - y0) * height)
    raw = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray", "-depth",
                          "8", "gray:-"], stdout=subprocess.PIPE, check=True).stdout
    return sum(1 for b in raw if b < 200) / len(raw)


def main():
    path = sys.argv[1]
    for box in sys.argv[2:]:
        fraction = ink_fraction(path, box)
        print(f"{path} {box}: {'profiles apart' if fraction < 0.5 else 'a solid slab'}")


if __name__ == "__main__":
    main()
