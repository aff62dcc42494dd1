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
  airy file.hgl scale wavelength_um rim_height focal_distance tolerance
      At focus the diffraction encircled energy of the Airy pattern,
      1 - J0(x)^2 - J1(x)^2 with x = 2 pi NA r / wavelength (the Bessel functions summed
      from their series).
  lsf file.hgl scale wavelength_um rim_height focal_distance tolerance
      At focus the line spread of the Airy pattern, the cosine transform of the clear
      pupil's MTF, L(u) = int MTF(f / fc) cos(2 pi f u) df over 0..fc, divided by L(0);
      the abscissa runs from -scale to scale.
"""
import math
import re
import sys


NUMBER = re.compile(r"[-+\d.]+")


def polylines(text):
    lines, current, pen = [], [], (0, 0)
    # Labels run to their terminator and may hold anything.
    text = re.sub(r"LB[^\x03]*\x03", "", text)
    # A spot diagram's file holds half a million commands: the pattern is compiled once.
    for command, params in re.findall(r"([A-Z]{2})([^;A-Z]*)", text):
        numbers = [float(v) for v in map(str.strip, params.split(",")) if NUMBER.fullmatch(v)]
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


def bessel(n, x):
    term = (x / 2) ** n / math.factorial(n)
    total, k = term, 0
    while abs(term) > 1e-17 * max(1.0, abs(total)) or k < 5:
        k += 1
        term *= -(x / 2) ** 2 / (k * (k + n))
        total += term
    return total


def airy_energy(x):
    return 1 - bessel(0, x) ** 2 - bessel(1, x) ** 2


def airy_line_spread(cutoff):
    steps = 2000
    h = cutoff / steps

    def at(u):
        # Simpson's rule over the MTF's support.
        total = 0.0
        for i in range(steps + 1):
            w = 1 if i in (0, steps) else (4 if i % 2 else 2)
            total += w * mtf(i * h / cutoff) * math.cos(2 * math.pi * i * h * u)
        return total * h / 3

    peak = at(0.0)
    return lambda u: at(u) / peak


def numerical_aperture(rim, focal):
    return rim / math.hypot(rim, focal - rim * rim / (4 * focal))


def disc_fraction(r, radius):
    return min(1.0, (r / radius) ** 2)


def read_plot(name):
    """The polylines of the file and its plot box: left, right, bottom, top."""
    with open(name, encoding="ascii") as f:
        drawn = polylines(f.read().replace("\r\n", ""))
    xs = [x for line in drawn for x, _ in line]
    x_min, x_max = min(xs), max(xs)
    verticals = []
    for line in drawn:
        for (x0, y0), (x1, y1) in zip(line, line[1:]):
            # The viewport's own border lies on the plot's edges.
            if x0 == x1 and y0 != y1 and x_min < x0 < x_max:
                verticals.append((abs(y1 - y0), x0, min(y0, y1), max(y0, y1)))
    verticals.sort(reverse=True)
    (_, xa, bottom, top), (_, xb, _, _) = verticals[0], verticals[1]
    return drawn, (min(xa, xb), max(xa, xb), bottom, top)


def plot_curves(drawn, box):
    return [line for line in drawn if len(line) >= 30 and abs(line[0][0] - box[0]) < 2]


def worst_deviation(curves, box, scale, expected):
    left, right, bottom, top = box
    return max(abs((y - bottom) / (top - bottom) - expected((x - left) / (right - left) * scale))
               for line in curves for x, y in line)


def main():
    kind, name, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    drawn, box = read_plot(name)
    tolerance = 0.01
    if kind in ("airy", "lsf"):
        wavelength, rim, focal, tolerance = map(float, sys.argv[4:8])
        na = numerical_aperture(rim, focal)
        if kind == "airy":
            expected = lambda r: airy_energy(2 * math.pi * na * r / (wavelength * 1e-3))
            what = f"NA {na:.5f}, 1 - J0^2 - J1^2"
        else:
            spread = airy_line_spread(2 * na / (wavelength * 1e-3))
            half = scale
            expected = lambda x: spread(x - half)
            scale *= 2
            what = f"NA {na:.5f}, Airy line spread"
    elif kind == "mtf":
        wavelength, rim, focal = map(float, sys.argv[4:7])
        na = numerical_aperture(rim, focal)
        cutoff = 2 * na / (wavelength * 1e-3)
        expected, what = (lambda f: mtf(f / cutoff)), f"cut-off {cutoff:.1f} c/mm, aberration-free MTF"
    else:
        rim, focal, defocus = map(float, sys.argv[4:7])
        radius = defocus * rim / (focal - rim * rim / (4 * focal))
        expected, what = (lambda r: disc_fraction(r, radius)), f"disc radius {radius:.5f}, (r/R)^2"
    curves = plot_curves(drawn, box)
    worst = worst_deviation(curves, box, scale, expected)
    verdict = f"all within {tolerance:g}" if worst <= tolerance else f"off by {worst:.4f}"
    print(f"{name}: {len(curves)} curves, {what}: {verdict}")


if __name__ == "__main__":
    main()
