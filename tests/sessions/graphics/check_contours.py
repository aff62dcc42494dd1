#!/usr/bin/env python3
"""Checks the contour lines of a plot file against the analytic level radii.

Usage: check_contours.py file.hgl low high count   (in the run folder)

The plot holds the box of the plot square (-1..1 both ways) and then the level lines of
exp(-r^2 / 0.5) at count levels equally spaced from high down to low: level L is the circle
r = sqrt(-0.5 ln L) about the centre. The box gives the plot units of the square; each
level must be one closed line that keeps to its circle within 2 % of the radius (the
crossings are interpolated linearly between samples 1/15 apart, and the smoothing curve
runs just inside the points it is drawn through).

A plot with a legend has, left of the box, one short sample line per level, top to bottom
at equal steps, each followed by its label: the level as C's "% -7.4g" would print it.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plot_lines import pen_lines  # noqa: E402


def lines_of(text):
    """The pen-down lines of the file; a long line reaches the file in pieces, each starting
    where the last one ended, and is joined up again."""
    joined = []
    for line in pen_lines(text):
        if joined and joined[-1][-1] == line[0]:
            joined[-1].extend(line[1:])
        else:
            joined.append(line)
    return joined


def radius(level):
    return math.sqrt(-0.5 * math.log(level))


def main():
    name, low, high, count = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
    levels = [high - i * (high - low) / (count - 1) for i in range(count)]
    with open(name, "rb") as f:
        text = f.read().decode("ascii")
    lines = lines_of(text)
    box, curves = lines[0], lines[1:]
    xs, ys = [p[0] for p in box], [p[1] for p in box]
    samples = [c for c in curves if max(x for x, _ in c) < min(xs)]
    curves = [c for c in curves if c not in samples]
    labels = re.findall(r"LB([^\x03]*)\x03", text)
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    half = (max(xs) - min(xs)) / 2
    square = abs((max(xs) - min(xs)) - (max(ys) - min(ys))) <= 1
    print(f"{name}: box of {len(box)} points, {'square' if square else 'not square'}")
    found = {}
    for curve in curves:
        closed = curve[0] == curve[-1]
        radii = [math.hypot(x - cx, y - cy) / half for x, y in curve]
        mean = sum(radii) / len(radii)
        level = min(levels, key=lambda L: abs(radius(L) - mean))
        expected = radius(level)
        worst = max(abs(r - expected) for r in radii) / expected
        found.setdefault(level, []).append((closed, worst))
    for level in levels:
        chains = found.get(level, [])
        ok = len(chains) == 1 and chains[0][0] and chains[0][1] < 0.02
        state = "one closed line within 2 %" if ok else f"{len(chains)} lines {chains}"
        print(f"level {level:.4g}: r {radius(level):.4f}: {state}")
    if len(curves) != len(levels):
        print(f"{len(curves)} lines for {len(levels)} levels")
    if samples or labels:
        expected = ["% -7.4g" % level for level in levels]
        heights = [c[0][1] for c in samples]
        steps = {round(a - b) for a, b in zip(heights, heights[1:])}
        even = len(samples) == len(levels) and len(steps) == 1 and steps.pop() > 0
        print(f"legend: {len(samples)} samples{' at equal steps down' if even else ''}, labels "
              + ("as printed by % -7.4g" if labels == expected else f"{labels} for {expected}"))


main()
