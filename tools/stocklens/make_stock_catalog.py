#!/usr/bin/env python3
"""Writes the program's own stock-lens catalog (keru_stock.dir, .nam, .dat).

Every lens is computed here from the converted glass catalogs, so the files can be made
again whenever the glass data change:

- singlets of N-BK7: the radius from the lens-maker's equation at the d line, the centre
  thickness raised until the edge is at least 1.5 mm, the radius solved again for the
  stated focal length of the thick lens;
- cemented achromats of N-BK7 and N-SF5 with an equiconvex crown: the powers of the two
  glasses from the thin-lens condition between the F and C lines, thickened the same way,
  then the crown bent until the F and C foci meet again and the last radius solved for
  the stated focal length.

Usage: make_stock_catalog.py <glc folder> <output folder> [--check]
With --check nothing is written; the exit code says whether the files in the output
folder are those this script makes.
"""
import math
import os
import sys

D_LINE, F_LINE, C_LINE = 0.58756, 0.48613, 0.65627
LEAST_EDGE = 1.5
LEAST_CENTRE = 1.5
CATALOG = "keru_stock"
VENDOR_CODE, VENDOR_NAME = "KS", "Keru Stock Optics"


def sellmeier(glc_folder, name):
    """The Sellmeier coefficients (B1..B3, C1..C3) of a glass in the converted catalogs."""
    for file in sorted(os.listdir(glc_folder)):
        with open(os.path.join(glc_folder, file), encoding="latin-1") as f:
            for line in f:
                words = line.split()
                if words and words[0] == name and words[12] == "2":
                    return [float(w) for w in words[14:20]]
    raise SystemExit("glass %s not found in %s" % (name, glc_folder))


def index(c, wavelength):
    w2 = wavelength * wavelength
    return math.sqrt(1 + sum(c[i] * w2 / (w2 - c[i + 3]) for i in range(3)))


def trace(curvatures, thicknesses, indices):
    """Paraxial marginal ray from infinity (height 1): (efl, back focal length)."""
    y, nu, n = 1.0, 0.0, 1.0
    media = indices + [1.0]
    for k, c in enumerate(curvatures):
        n_after = media[k]
        nu = nu - y * (n_after - n) * c
        n = n_after
        if k < len(thicknesses):
            y = y + thicknesses[k] * nu / n
    return -1.0 / nu, -y / nu


def sag(c, h):
    return c * h * h / (1 + math.sqrt(1 - c * c * h * h))


def centre_for_edge(c_front, c_back, h, least_centre=LEAST_CENTRE):
    """Centre thickness in 0.1 mm steps that leaves an edge of at least 1.5 mm."""
    needed = LEAST_EDGE + sag(c_front, h) - sag(c_back, h)
    return math.ceil(max(needed, least_centre) * 10 - 1e-9) / 10


def solve(f, target, x0, x1):
    """Secant search for f(x) = target."""
    f0, f1 = f(x0) - target, f(x1) - target
    for _ in range(100):
        if f1 == f0:
            break
        x0, x1, f0 = x1, x1 - f1 * (x1 - x0) / (f1 - f0), f1
        f1 = f(x1) - target
        if abs(f1) < 1e-12 * max(abs(target), 1.0):
            return x1
    return x1


def power(curvatures, thicknesses, indices):
    return 1.0 / trace(curvatures, thicknesses, indices)[0]


def singlet(kind, efl, diameter, crown):
    n = index(crown, D_LINE)
    h = diameter / 2
    if kind == "plano-convex":
        # A flat back leaves the focal length that of the front surface alone.
        c = 1 / ((n - 1) * efl)
        t = centre_for_edge(c, 0.0, h)
        return [c, 0.0], [t]
    if kind == "plano-concave":
        c = 1 / ((n - 1) * efl)
        t = centre_for_edge(c, 0.0, h, least_centre=2.0)
        return [c, 0.0], [t]
    c = 1 / (2 * (n - 1) * efl)
    t = centre_for_edge(c, -c, h)
    c = solve(lambda x: power([x, -x], [t], [n]), 1 / efl, c, c * 1.01)
    t = centre_for_edge(c, -c, h)
    c = solve(lambda x: power([x, -x], [t], [n]), 1 / efl, c, c * 1.01)
    return [c, -c], [t]


def achromat(efl, diameter, crown, flint):
    na, nb = index(crown, D_LINE), index(flint, D_LINE)
    va = (na - 1) / (index(crown, F_LINE) - index(crown, C_LINE))
    vb = (nb - 1) / (index(flint, F_LINE) - index(flint, C_LINE))
    phi = 1 / efl
    phi_a = phi * va / (va - vb)
    phi_b = -phi * vb / (va - vb)
    c1 = phi_a / (2 * (na - 1))
    c2 = -c1
    c3 = c2 - phi_b / (nb - 1)
    h = diameter / 2
    ta = tb = 0.0
    # The solve bends the crown further; thicken again until the edges hold.
    while (ta, tb) != (centre_for_edge(c1, c2, h), centre_for_edge(c2, c3, h)):
        ta, tb = centre_for_edge(c1, c2, h), centre_for_edge(c2, c3, h)
        c1, c2, c3 = balanced(c1, c3, [ta, tb], efl, crown, flint)
    return [c1, c2, c3], [ta, tb]


def balanced(c1, c3, thicknesses, efl, crown, flint):
    """The thickness upsets the thin-lens balance of short lenses: the crown's bending and
    the last radius are solved together for the focal length and for F and C foci that
    meet again (Newton's method on the two conditions)."""
    nd = [index(crown, D_LINE), index(flint, D_LINE)]
    nf = [index(crown, F_LINE), index(flint, F_LINE)]
    nc = [index(crown, C_LINE), index(flint, C_LINE)]

    def conditions(a, b):
        shift = trace([a, -a, b], thicknesses, nf)[1] - trace([a, -a, b], thicknesses, nc)[1]
        return power([a, -a, b], thicknesses, nd) - 1 / efl, shift / efl

    for _ in range(50):
        r = conditions(c1, c3)
        if abs(r[0]) < 1e-14 and abs(r[1]) < 1e-12:
            break
        step = 1e-7
        ra, rb = conditions(c1 + step, c3), conditions(c1, c3 + step)
        j11, j12 = (ra[0] - r[0]) / step, (rb[0] - r[0]) / step
        j21, j22 = (ra[1] - r[1]) / step, (rb[1] - r[1]) / step
        det = j11 * j22 - j12 * j21
        c1 -= (r[0] * j22 - r[1] * j12) / det
        c3 -= (j11 * r[1] - j21 * r[0]) / det
    return c1, -c1, c3


def radius_text(c):
    return "0" if c == 0 else "%.4f" % (1 / c)


def record(curvatures, thicknesses, glasses):
    items = []
    for k, c in enumerate(curvatures):
        if k:
            items.append("NXT")
        items.append("RD " + radius_text(c))
        if k < len(thicknesses):
            items.append("TH %.3f" % thicknesses[k])
            items.append("GLA " + glasses[k])
    return ";".join(items)


def rounded_curvatures(curvatures):
    """The curvatures the record's radii give, as the program reads them back."""
    return [0.0 if c == 0 else 1 / float("%.4f" % (1 / c)) for c in curvatures]


def lenses(crown, flint):
    n = index(crown, D_LINE)
    singlets = [("PX", "plano-convex", f, 12.7) for f in (25, 50, 100)]
    singlets += [("PX", "plano-convex", f, 25.4) for f in (50, 100, 150, 200)]
    singlets += [("BX", "biconvex", 25, 12.7)] + [("BX", "biconvex", f, 25.4) for f in (50, 100)]
    singlets += [("PV", "plano-concave", f, 25.4) for f in (-50, -100)]
    for series, kind, f, d in singlets:
        c, t = singlet(kind, f, d, crown)
        part = "%s%s%02d-%03d" % (VENDOR_CODE, series, round(d), abs(f))
        yield part, 1, f, d, c, t, [n], ["N-BK7"]
    na, nb = index(crown, D_LINE), index(flint, D_LINE)
    doublets = [(f, 12.7) for f in (30, 50, 75, 100)] + [(f, 25.4) for f in (100, 150, 200, 250)]
    for f, d in doublets:
        c, t = achromat(f, d, crown, flint)
        part = "%sAC%02d-%03d" % (VENDOR_CODE, round(d), f)
        yield part, 2, f, d, c, t, [na, nb], ["N-BK7", "N-SF5"]


def catalog(glc_folder):
    crown, flint = sellmeier(glc_folder, "N-BK7"), sellmeier(glc_folder, "N-SF5")
    dat, dir_rows = "", []
    entries = list(lenses(crown, flint))
    for part, kind, f, d, c, t, indices, glasses in entries:
        text = record(c, t, glasses)
        efl, bfl = trace(rounded_curvatures(c), t, indices)
        if abs(efl - f) > 1e-4 * abs(f):
            raise SystemExit("%s: focal length %.4f instead of %g" % (part, efl, f))
        dir_rows.append("%d,%d,%d,%s,%.3f,%.2f,%.3f" % (len(dat), len(text), kind, part, f, d, bfl))
        dat += text + "\n"
    files = {
        CATALOG + ".dir": "%d\n" % len(entries) + "\n".join(dir_rows) + "\n",
        CATALOG + ".nam": '1\n%s "%s"\n' % (VENDOR_CODE, VENDOR_NAME),
        CATALOG + ".dat": dat,
    }
    return files


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    files = catalog(argv[1])
    if "--check" in argv[3:]:
        stale = []
        for name, text in files.items():
            path = os.path.join(argv[2], name)
            if not os.path.exists(path) or open(path, newline="").read() != text:
                stale.append(name)
        if stale:
            print("out of date: " + ", ".join(stale))
            return 1
        return 0
    os.makedirs(argv[2], exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(argv[2], name), "w", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
