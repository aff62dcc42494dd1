#!/usr/bin/env python3
"""Checks the three-field bands of a slider set's plot file, independently of the program.

Usage: check_bands.py file.hgl field...   (in the run folder)

The plot window (scaling 0..10000 by 0..6250) is split into three bands, top to bottom;
each band holds its label "Relative field F" and the spot diagram traced at F. The script
prints, per band, the label found in it and the spot dots (pen-up, pen-down at one point)
that lie inside it, and whether the labels name the given fields in order.
"""
import re
import sys

HEIGHT = 6250


def band_of(y):
    return min(2, int((HEIGHT - y) * 3 // HEIGHT))


def main():
    name, fields = sys.argv[1], sys.argv[2:]
    text = open(name, "rb").read().decode("ascii").replace("\r\n", "")
    labels = [[] for _ in range(3)]
    # A label starts at the pen-up point just before it.
    for m in re.finditer(r"LB([^\x03]*)\x03", text):
        y = re.findall(r"PU-?\d+,(-?\d+)", text[:m.start()])[-1]
        labels[band_of(int(y))].append(m.group(1))
    dots = [[] for _ in range(3)]
    for x, y, x2, y2 in re.findall(r"PU(-?\d+),(-?\d+);PD(-?\d+),(-?\d+);", text):
        if (x, y) == (x2, y2):
            dots[band_of(int(y))].append((int(x), int(y)))
    for band in range(3):
        ys = [y for _, y in dots[band]]
        inside = all(HEIGHT * (2 - band) / 3 <= y <= HEIGHT * (3 - band) / 3 for y in ys)
        print(f"band {band + 1}: {labels[band]}, {len(dots[band])} dots{' inside the band' if inside and ys else ''}")
    named = [l[0] if l else "" for l in labels]
    wanted = [f"Relative field {f}" for f in fields]
    print("labels name the fields in order" if named == wanted else f"labels {named} for {wanted}")


main()
