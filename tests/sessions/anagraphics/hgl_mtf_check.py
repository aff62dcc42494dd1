#!/usr/bin/env python3
"""Reads the curves of a transfer-function plot back from its HPGL file and compares them
with the modulation of an aberration-free circular pupil,

    MTF(v) = (2/pi) (acos v - v sqrt(1 - v^2)),  v = f / fc,  fc = 2 NA / wavelength,

independently of the program: the plot box is found as the two longest vertical lines inside
the viewport's border (its left and right sides, 0 to 1 up), every polyline of at least 30 points
that starts at the left side is a curve, and its abscissa is the fraction of the frequency
scale given on the command line.

Usage: hgl_mtf_check.py file.hgl scale_c_per_mm wavelength_um rim_height focal_distance
(the marginal ray leaves the rim of a paraboloid at rim_height, sag h^2 / (4 f), for its
focus at focal_distance from the vertex).
"""
import math
import re
import sys


def polylines(text):
    lines, current, pen = [], [], (0, 0)
    for command, params in re.findall(r"([A-Z]{2})([^;A-Z]*)", text):
        numbers = [float(v) for v in params.split(",") if v.strip() and re.fullmatch(r"[-+\d.]+", v.strip())]
        points = list(zip(numbers[0::2], numbers[1::2]))
        if command == "PU":
            if len(current) > 1:
                lines.append(current)
            current = []
            if points:
                pen = points[-1]
            current = [pen]
        elif command == "PD":
            if not current:
                current = [pen]
            for p in points:
                current.append(p)
                pen = p
        elif command == "SP" and len(current) > 1:
            lines.append(current)
            current = [pen]
    if len(current) > 1:
        lines.append(current)
    return lines


def mtf(v):
    if v >= 1:
        return 0.0
    return 2 / math.pi * (math.acos(v) - v * math.sqrt(1 - v * v))


def main():
    name, scale, wavelength, rim, focal = sys.argv[1], *map(float, sys.argv[2:6])
    with open(name, encoding="ascii") as f:
        drawn = polylines(f.read().replace("\r\n", ""))
    xs = [x for line in drawn for x, _ in line]
    verticals = []
    for line in drawn:
        for (x0, y0), (x1, y1) in zip(line, line[1:]):
            # The viewport's own border lies on the plot's edges.
            if x0 == x1 and y0 != y1 and min(xs) < x0 < max(xs):
                verticals.append((abs(y1 - y0), x0, min(y0, y1), max(y0, y1)))
    verticals.sort(reverse=True)
    (_, xa, bottom, top), (_, xb, _, _) = verticals[0], verticals[1]
    left, right = min(xa, xb), max(xa, xb)
    sag = rim * rim / (4 * focal)
    na = rim / math.hypot(rim, focal - sag)
    cutoff = 2 * na / (wavelength * 1e-3)
    curves = [line for line in drawn if len(line) >= 30 and abs(line[0][0] - left) < 2]
    worst = 0.0
    for line in curves:
        for x, y in line:
            f = (x - left) / (right - left) * scale
            worst = max(worst, abs((y - bottom) / (top - bottom) - mtf(f / cutoff)))
    print(f"{name}: {len(curves)} curves, cut-off {cutoff:.1f} c/mm, "
          + ("all within 0.01 of the aberration-free MTF" if worst <= 0.01 else f"off by {worst:.4f}"))


main()
