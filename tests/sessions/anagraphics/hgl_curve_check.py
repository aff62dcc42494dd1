#!/usr/bin/env python3
"""Reads the curves of an energy or transfer-function plot back from its HPGL file and
compares them with the physics of a paraboloid on its axis, independently of the program:
the plot box is found as the two longest vertical lines inside the viewport's border (its
left and right sides, 0 to 1 up), every polyline of at least 30 points that starts at the
left side is a curve, and its abscissa is the fraction of the scale given.

  mtf file.hgl scale_c_per_mm wavelength_um rim_height focal_distance
      At focus the modulation of a clear circular pupil,
      MTF(v) = (2/pi) (acos v - v sqrt(1 - v^2)), v = f / fc, fc = 2 NA / wavelength
      (the marginal ray leaves the rim at rim_height, sag h^2 / (4 f), for the focus at
      focal_distance from the vertex).
  disc file.hgl scale rim_height focal_distance defocus
      Moved defocus towards the mirror, the rays fill a disc evenly (they are spread
      evenly over the pupil, and a ray from height h meets the plane at defocus h / (f - sag)
      from the axis, nearly in proportion): the encircled energy is (r / R)^2 up to R.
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


def disc_fraction(r, radius):
    return min(1.0, (r / radius) ** 2)


def main():
    kind, name, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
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
    if kind == "mtf":
        wavelength, rim, focal = map(float, sys.argv[4:7])
        na = rim / math.hypot(rim, focal - rim * rim / (4 * focal))
        cutoff = 2 * na / (wavelength * 1e-3)
        expected, what = (lambda f: mtf(f / cutoff)), f"cut-off {cutoff:.1f} c/mm, aberration-free MTF"
    else:
        rim, focal, defocus = map(float, sys.argv[4:7])
        radius = defocus * rim / (focal - rim * rim / (4 * focal))
        expected, what = (lambda r: disc_fraction(r, radius)), f"disc radius {radius:.5f}, (r/R)^2"
    curves = [line for line in drawn if len(line) >= 30 and abs(line[0][0] - left) < 2]
    worst = 0.0
    for line in curves:
        for x, y in line:
            worst = max(worst, abs((y - bottom) / (top - bottom) - expected((x - left) / (right - left) * scale)))
    print(f"{name}: {len(curves)} curves, {what}: " + ("all within 0.01" if worst <= 0.01 else f"off by {worst:.4f}"))


main()
