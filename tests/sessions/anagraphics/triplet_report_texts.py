#!/usr/bin/env python3
"""Reads the texts of the one-page spot diagram and MTF reports back from their HPGL files
and checks the numbers they print against the Cooke triplet traced here from Snell's law
(the tracer of triplet_psf.py, at the three wavelengths of the session, image at the
paraxial focus of the first).

  spot file.hgl current_wavelength_number [range]
      The on-axis geometric spot size is the RMS radius of the rays of all three
      wavelengths over the entrance pupil (evenly weighted, pupil sampled finely here); the
      diffraction limit is the Airy radius 0.61 lambda / NA of the evaluation wavelength
      (NA the sine of the rim ray's angle to the axis in image space); the five focus-shift
      labels are -V, -V/2, 0, V/2, V with V the range given, or 20 Airy radii of the current
      wavelength when none is given.
  rms
      Prints the on-axis RMS spot size traced afresh (160 x 160 pupil points, three
      wavelengths, a few seconds), which RMS_SPOT holds for the spot checks.
  mtf file.hgl title frequency_points_kind
      The page's title, the transfer-function kind, and the legend's wavelengths and
      weights as the session typed them.
  marking file.hgl spt|sym
      Dots (a pen put down where it was lifted) draw the spots of the spt form; the sym form
      draws symbols and no dot.
  reference with.hgl without.hgl scale_c_per_mm wavelength_number
      The curve the transfer-function window draws only when asked for the aberration-free
      reference, on the axis: the modulation of a clear circular pupil,
      (2/pi)(acos v - v sqrt(1 - v^2)), v = f / fc, fc = 2 NA / wavelength.
"""
import math
import re
import sys

import hgl_curve_check as h
import triplet_psf as t

WAVELENGTHS = [0.4861, 0.5876, 0.6563]
CROWN = [1.627602, 1.6204, 1.617313]
FLINT = [1.631923, 1.62, 1.61489]
# rms_spot() as `triplet_report_texts.py rms` prints it: the lens and the grid do not change
# between runs, so neither does the reference.
RMS_SPOT = 0.003259542633066348


def texts(name):
    with open(name, encoding="ascii") as f:
        return re.findall(r"LB([^;\x03]*)", f.read().replace("\r\n", ""))


def image_plane():
    return t.vertices()[-1] + t.back_focus(t.FIRST_WAVELENGTH)


def rim_na(k):
    t.SURFACES = t.triplet(CROWN[k], FLINT[k])
    _, d, _ = t.trace(0.0, t.EBR)
    return math.hypot(d[0], d[1])


def airy(k):
    return 0.61 * WAVELENGTHS[k] * 1e-3 / rim_na(k)


def rms_spot(m=160):
    z, total, count = image_plane(), 0.0, 0
    for k in range(3):
        t.SURFACES = t.triplet(CROWN[k], FLINT[k])
        for i in range(m):
            for j in range(m):
                fx, fy = (2 * j + 1) / m - 1, (2 * i + 1) / m - 1
                if fx * fx + fy * fy > 1:
                    continue
                p, d, _ = t.trace(fx * t.EBR, fy * t.EBR)
                s = (z - p[2]) / d[2]
                x, y = p[0] + s * d[0], p[1] + s * d[1]
                total += x * x + y * y
                count += 1
    return math.sqrt(total / count)


def after(words, key, n):
    i = words.index(key)
    return words[i + 1:i + 1 + n]


def check(what, got, want, tolerance, rounding=0.0):
    ok = abs(got - want) <= tolerance * abs(want) + rounding
    print(f"{what}: {'within' if ok else 'NOT within'} {tolerance:.0%} of {want:.4g}")


def spot(name, current, given_range=None):
    words = texts(name)
    sizes = [float(words[i + 2]) for i, w in enumerate(words) if w == "GEOMETRICAL"]
    print(f"{len(sizes)} spot sizes")
    check("on-axis RMS spot size", sizes[-1], RMS_SPOT, 0.02)
    limits = [float(words[i + 2]) for i, w in enumerate(words) if w == "DIFFRACTION"]
    if limits:
        # The evaluation wavelength of a polychromatic spot diagram is the current one.
        check("diffraction limit", limits[-1], airy(current - 1), 0.01)
    shifts = [float(v) for v in after(words, "FOCUS SHIFT", 5)]
    # Without a range, V is 20 Airy radii of the full-field spot diagram, whose oblique cone
    # is a little narrower than the axial one: 3% covers it. The labels have 3 decimals.
    v, tolerance = (given_range, 0.0) if given_range is not None else (20 * airy(current - 1), 0.03)
    for got, k in zip(shifts, range(-2, 3)):
        check(f"focus shift {k}/2 V", got, k * v / 2, tolerance, 0.0005)


def mtf(name, title, kind):
    words = texts(name)
    print(f"title {title}: {'present' if title in words else 'absent'}")
    print(f"kind {kind}: {'present' if after(words, 'MTF TYPE', 1) == [kind] else 'absent'}")
    legend = after(words, "WVL      WGT", 6)
    typed = [f"{v:.4f}" for x in WAVELENGTHS for v in (x, 1.0)]
    print("wavelengths and weights as typed" if legend == typed else f"legend {legend}")


def marking(name, form):
    with open(name, encoding="ascii") as f:
        drawn = h.polylines(f.read().replace("\r\n", ""))
    dots = sum(1 for line in drawn if len(line) == 2 and line[0] == line[1])
    print(f"{form}: {'dots' if dots else 'no dots'}")


def reference(with_name, without_name, scale, number):
    drawn, box = h.read_plot(with_name)
    without, _ = h.read_plot(without_name)
    added = [line for line in h.plot_curves(drawn, box) if line not in without]
    if not added:
        print("no reference curve")
        return
    cutoff = 2 * rim_na(number - 1) / (WAVELENGTHS[number - 1] * 1e-3)
    worst = h.worst_deviation(added, box, scale, lambda f: h.mtf(f / cutoff))
    print(f"{len(added)} reference curve, cut-off {cutoff:.0f} c/mm: "
          f"{'within 0.01' if worst <= 0.01 else f'off by {worst:.4f}'} of the aberration-free MTF")


if __name__ == "__main__":
    if sys.argv[1] == "spot":
        spot(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]) if len(sys.argv) > 4 else None)
    elif sys.argv[1] == "marking":
        marking(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "rms":
        print(repr(rms_spot()))
    elif sys.argv[1] == "reference":
        reference(sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
    else:
        mtf(sys.argv[2], sys.argv[3], sys.argv[4])
