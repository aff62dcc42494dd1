#!/usr/bin/env python3
"""Checks a plotted spline against the natural cubic spline through its points.

Usage: check_spline_plot.py file.hgl steps x0,x1,... y0,y1,...   (in the run folder)

The plot holds a box drawn through the user-window corners (min x, min y) and (max x,
max y) of the points, then the spline through the points, drawn with the given steps per
interval. The box gives the plot units of the user coordinates; every vertex of the curve
must lie where the natural spline through the points is at the step's abscissa, within the
plot file's resolution. The spline is worked out here from its definition: the second
derivatives M at the knots solve the continuity of the slope at the inner knots with M = 0
at both ends (a dense solve, not the program's tridiagonal sweep).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plot_lines import pen_lines  # noqa: E402


class NaturalSpline:
    def __init__(self, xs, ys):
        n = len(xs)
        h = [xs[i + 1] - xs[i] for i in range(n - 1)]
        rows = [[0.0] * n + [0.0] for _ in range(n)]
        rows[0][0] = rows[n - 1][n - 1] = 1.0
        for i in range(1, n - 1):
            rows[i][i - 1], rows[i][i], rows[i][i + 1] = h[i - 1] / 6, (h[i - 1] + h[i]) / 3, h[i] / 6
            rows[i][n] = (ys[i + 1] - ys[i]) / h[i] - (ys[i] - ys[i - 1]) / h[i - 1]
        for c in range(n):
            p = max(range(c, n), key=lambda r: abs(rows[r][c]))
            rows[c], rows[p] = rows[p], rows[c]
            for r in range(n):
                if r != c and rows[r][c]:
                    f = rows[r][c] / rows[c][c]
                    rows[r] = [a - f * b for a, b in zip(rows[r], rows[c])]
        self.xs, self.ys, self.m = xs, ys, [rows[i][n] / rows[i][i] for i in range(n)]

    def __call__(self, t, derivative=0):
        i = max(k for k in range(len(self.xs) - 1) if self.xs[k] <= t) if t > self.xs[0] else 0
        x0, x1, y0, y1, m0, m1 = self.xs[i], self.xs[i + 1], self.ys[i], self.ys[i + 1], self.m[i], self.m[i + 1]
        h, a, b = x1 - x0, x1 - t, t - x0
        if derivative:
            return (-m0 * a * a + m1 * b * b) / (2 * h) + (y1 - y0) / h - (m1 - m0) * h / 6
        return (m0 * a ** 3 + m1 * b ** 3) / (6 * h) + (y0 / h - m0 * h / 6) * a + (y1 / h - m1 * h / 6) * b


def main():
    name, steps = sys.argv[1], int(sys.argv[2])
    xs = [float(v) for v in sys.argv[3].split(",")]
    ys = [float(v) for v in sys.argv[4].split(",")]
    with open(name, "rb") as f:
        box, curve = pen_lines(f.read().decode("ascii"))
    px = sorted({p[0] for p in box})
    py = sorted({p[1] for p in box})
    sx = (px[-1] - px[0]) / (max(xs) - min(xs))
    sy = (py[-1] - py[0]) / (max(ys) - min(ys))
    spline = NaturalSpline(xs, ys)
    wanted = [xs[i] + (xs[i + 1] - xs[i]) * j / steps for i in range(len(xs) - 1) for j in range(steps)]
    # The first step of the first interval is the first point again, which the file draws once.
    wanted = wanted + [xs[-1]]
    print(f"{name}: {len(curve)} vertices for {len(wanted)} spline points")
    # A vertex is rounded to whole plot units: half a unit each way, and the slope turns the
    # rounding of x into a change of y.
    off = []
    for (X, Y), t in zip(curve, wanted):
        u = min(xs) + (X - px[0]) / sx
        v = min(ys) + (Y - py[0]) / sy
        if abs(u - t) > 1 / sx or abs(v - spline(t)) > 1 / sy + abs(spline(t, 1)) / sx:
            off.append((round(t, 4), round(u, 4), round(v, 4), round(spline(t), 4)))
    print("every vertex on the natural spline within a plot unit" if not off else f"off the spline: {off}")

if __name__ == "__main__":
    main()
