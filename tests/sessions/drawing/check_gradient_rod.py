#!/usr/bin/env python3
"""Checks the ray paths a session drew through a gradient-index rod, independently of the
program's own code.

Usage: check_gradient_rod.py file.dxf g length

The rod's index falls as n^2 = n0^2 (1 - g^2 r^2). A meridional ray entering parallel to the
axis at height y0 then runs as y0 cos(W z) with W = g / sqrt(1 - g^2 y0^2), the solution of
the ray equation for this profile. For every polyline that crosses the rod the script prints
its entrance height, the number of its points inside the rod and whether all of them lie
within 1e-5 of that path (a fourth-order trace with steps of 0.05 is far closer).
"""
import math
import sys


def polylines(name):
    with open(name, encoding="ascii") as f:
        lines = f.read().split("\n")[:-1]
    pairs = list(zip(lines[0::2], lines[1::2]))
    lines_out, current, vertex = [], None, None
    for code, value in pairs:
        if code == "  0":
            if vertex is not None and current is not None:
                current.append(vertex)
            vertex = None
            if value == "POLYLINE":
                current = []
            elif value == "VERTEX":
                vertex = {}
            elif value == "SEQEND" and current is not None:
                lines_out.append(current)
                current = None
        elif vertex is not None and code in (" 10", " 20", " 30"):
            vertex[code] = float(value)
    return [[(v[" 10"], v[" 20"], v[" 30"]) for v in p] for p in lines_out]


def main():
    name, g, length = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    for points in polylines(name):
        entry = [p for p in points if abs(p[2]) < 1e-9]
        inside = [p for p in points if 1e-9 < p[2] < length - 1e-9]
        if not entry or len(inside) < 10:
            continue
        y0 = entry[0][1]
        w = g / math.sqrt(1 - g * g * y0 * y0)
        worst = max(abs(p[1] - y0 * math.cos(w * p[2])) for p in inside)
        exit_points = [p for p in points if abs(p[2] - length) < 1e-9]
        worst_exit = max((abs(p[1] - y0 * math.cos(w * length)) for p in exit_points), default=1.0)
        verdict = "on the path" if worst < 1e-5 and worst_exit < 1e-5 else "OFF the path by %.3g" % max(worst, worst_exit)
        print("ray from y0 %+.4f: %s points inside, %s" % (y0, "more than 100" if len(inside) > 100 else len(inside), verdict))


main()
