#!/usr/bin/env python3
"""Independent check of the sample lenses of the public folder.

Each lens file is read here, without the program: its surfaces, glasses (refractive indices
from the Sellmeier coefficients of the public glass catalogs), conics, mirrors, folding
flats and diffractive surfaces are traced, paraxially and by exact rays (Snell's law, the
law of reflection and the grating equation, in this file alone). Three things are checked:

- the focal length and F-number agree with the design values the lens's notes name, and
  with the numbers the program printed for the same file in the sample-lens session;
- what each lens's notes claim of it holds (an achromat's F and C focus together, a
  paraboloid images a star perfectly, the two hyperboloids of the Ritchey-Chretien are
  aplanatic, a telephoto's length, a retrofocus lens's back focus, and so on);
- the wavefront on the axis that the session shows for the lens (its peak-to-valley and RMS
  error and Strehl ratio at the first wavelength, each ray weighed by its share of the pupil
  disc, over the pupil lattice of 17.03 divisions, about the image point) is the one traced here, and so are the Tessar's
  reference rays and polychromatic spots off the axis.

So the session's transcript is checked against this trace rather than against the program
itself.

Usage: sample_lenses_check.py
"""
import bisect
import cmath
import math
import os
import re
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "sessions"))
from pupil_lattice import cell_share, lattice_points  # noqa: E402
LENS_FOLDER = os.path.join(ROOT, "public", "len")
CATALOG_FOLDER = os.path.join(ROOT, "public", "bin", "glc")
SESSION = os.path.join(ROOT, "tests", "sessions", "lensfiles", "sample_lenses.session")

# Design focal length, F-number and field angle of every sample, as its notes give them.
DESIGN = {
    "singlet.len": (100.0, 10.0, 2.0),
    "achromat.len": (100.0, 5.0, 2.0),
    "cooke_triplet.len": (50.5, 4.5, 20.0),
    "tessar.len": (100.0, 4.5, 25.0),
    "double_gauss.len": (100.0, 2.8, 20.0),
    "petzval.len": (100.0, 3.5, 8.0),
    "telephoto.len": (200.0, 5.6, 6.0),
    "retrofocus.len": (35.0, 4.0, 24.0),
    "newtonian.len": (1000.0, 8.0, 0.5),
    "ritchey_chretien.len": (2000.0, 8.0, 0.25),
    "aspheric_singlet.len": (50.0, 2.0, 1.0),
    "hybrid_achromat.len": (100.0, 5.0, 2.0),
}

# Rows that would change the traces but that this check does not model: a sample that uses
# one needs the check extended first.
UNMODELLED = {"PK", "PU", "PUC", "PI", "PIC", "AL", "ALC", "PY", "PYC", "ET", "GDT", "ASP", "TLC", "DCX", "DCY",
              "DCZ", "TOX", "TOY", "TOZ", "GC", "CVX", "GLF", "RDF", "THF", "RTF", "SPL", "HV1", "ZOE", "SKP",
              "FNO", "NAO", "NAP", "PUK", "OBH", "GIH", "AVX3", "AVY3", "AVX4", "AVY4", "AAN", "AGN"}

# The pupil lattice of 17.03 divisions, the spot diagrams' default.
LATTICE = lattice_points(17.03)

# Fractional pupil height of the zone where achromats join their F and C foci.
ZONE = math.sqrt(0.5)


def sellmeier_catalogs():
    glasses = {}
    for name in sorted(os.listdir(CATALOG_FOLDER)):
        if not name.endswith(".glc"):
            continue
        with open(os.path.join(CATALOG_FOLDER, name), encoding="latin-1") as f:
            next(f)
            for line in f:
                fields = line.split()
                if len(fields) > 19:
                    glasses.setdefault(fields[0], []).append((name, fields))
    return glasses


GLASSES = sellmeier_catalogs()


def glass_index(name, wavelength):
    entries = GLASSES.get(name, [])
    if len(entries) != 1:
        raise AssertionError(f"glass {name} is in {len(entries)} catalogs; samples use names found once")
    fields = entries[0][1]
    formula, count = int(fields[12]), int(fields[13])
    if formula != 2 or count != 6:
        raise AssertionError(f"glass {name}: dispersion formula {formula} is not the Sellmeier form")
    b1, b2, b3, c1, c2, c3 = (float(v) for v in fields[14:20])
    l2 = wavelength * wavelength
    n = math.sqrt(1 + b1 * l2 / (l2 - c1) + b2 * l2 / (l2 - c2) + b3 * l2 / (l2 - c3))
    nd = float(fields[1])
    if abs(wavelength - 0.58756) < 1e-6 and abs(n - nd) > 2e-5:
        raise AssertionError(f"glass {name}: Sellmeier index {n} is not the catalog's nd {nd}")
    return n


def read_lens(path):
    """The surfaces of a lens file as dictionaries, with the lens-wide values."""
    lens = {"surfaces": [], "wavelengths": [], "ebr": None, "title": None, "count": None, "notes": [],
            "stop": 1, "angle": 0.0}
    surface = None
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("// KERU "):
        raise AssertionError(f"{path}: no lens-file header")
    for line in lines[1:]:
        row = line.split("//")[0].strip() if not line.startswith(("SNO", "LEN", "DES")) else line.strip()
        if line.startswith("// SRF 0") or line.startswith("NXT"):
            surface = {"medium": "AIR", "curvature": 0.0, "thickness": 0.0, "conic": 0.0, "phase": [0.0],
                       "order": 0, "dwv": 0.0, "apertures": {}, "aperture": 0.0}
            lens["surfaces"].append(surface)
            continue
        if not row:
            continue
        word, _, rest = row.partition(" ")
        values = rest.split()
        lens.setdefault("rows", []).append(" ".join(row.split()))
        if word in UNMODELLED:
            raise AssertionError(f"{path}: row {row!r} is beyond this check")
        if word == "LEN":
            match = re.match(r'LEN NEW "(.*)" (\S+) (\d+)$', row)
            lens["title"], lens["count"] = match.group(1), int(match.group(3))
        elif word.startswith("SNO"):
            lens["notes"].append(re.match(r'SNO\d+ "(.*)"$', row).group(1))
        elif word == "EBR":
            lens["ebr"] = float(values[0])
        elif word == "ANG":
            lens["angle"] = float(values[0])
        elif word == "WV":
            lens["wavelengths"] = [float(v) for v in values]
        elif word == "WW":
            lens["weights"] = [float(v) for v in values]
        elif word == "GLA":
            surface["medium"] = values[0].strip('"')
        elif word == "AIR":
            surface["medium"] = "AIR"
        elif word in ("RFL", "RFH"):
            surface["medium"] = "MIRROR"
        elif word == "AST":
            lens["stop"] = len(lens["surfaces"]) - 1
        elif word in ("TLA", "TLB"):
            # A tilted flat mirror folds the axis (the row BEN bends it along) and has no power:
            # unfolded, it is a flat mirror across the axis.
            surface["tilt"] = (word, float(values[0]))
        elif word == "RD":
            surface["curvature"] = 1.0 / float(values[0])
        elif word == "TH":
            surface["thickness"] = float(values[0])
        elif word == "AP":
            # "AP CHK r": an aperture that stops the rays beyond it.
            surface["aperture"] = float(values[-1])
        elif word == "CC":
            surface["conic"] = float(values[0])
        elif word == "DOE":
            if values[0] != "DFR":
                raise AssertionError(f"{path}: diffractive kind {values[0]} is beyond this check")
        elif word == "DOR":
            surface["order"] = int(values[0])
        elif word == "DWV":
            surface["dwv"] = float(values[0])
        elif re.fullmatch(r"DF\d+", word):
            k = int(word[2:])
            surface["phase"] += [0.0] * (k + 1 - len(surface["phase"]))
            surface["phase"][k] = float(values[0])
        elif word in ("AX1", "AX2", "AY1", "AY2", "ATP", "AAC"):
            surface["apertures"].setdefault(int(values[0]), {})[word] = float(values[1])
        elif word == "END":
            if int(values[0]) != len(lens["surfaces"]) - 1:
                raise AssertionError(f"{path}: END {values[0]} after {len(lens['surfaces']) - 1} surfaces")
            lens["ended"] = True
    return lens


def index_after(surface, wavelength):
    return 1.0 if surface["medium"] in ("AIR", "MIRROR") else glass_index(surface["medium"], wavelength)


def phase_power(surface, wavelength):
    """Paraxial power of a radial phase surface: its path m (l / l0) (DF1 r^2 + ...)."""
    if len(surface["phase"]) < 2:
        return 0.0
    return -2.0 * surface["order"] * wavelength * surface["phase"][1] / surface["dwv"]


def paraxial_rays(lens, wavelength, y, nu, first=1):
    """A paraxial ray from surface `first` on: its height and reduced slope n u after the
    last surface before the image, signed indices turning at mirrors."""
    n, sign = 1.0, 1.0
    surfaces = lens["surfaces"]
    for s in surfaces[first:-1]:
        if s.get("tilt") and (s["medium"] != "MIRROR" or s["curvature"] != 0.0):
            raise AssertionError("only flat mirrors may be tilted in a sample")
        if s["medium"] == "MIRROR":
            sign = -sign
            n_after = -n
        else:
            n_after = sign * index_after(s, wavelength)
        nu -= y * (s["curvature"] * (n_after - n) + phase_power(s, wavelength))
        n = n_after
        y += s["thickness"] * nu / n
    return y, nu, n


def paraxial(lens, wavelength=None):
    """Focal length and F-number of a lens whose object is at infinity."""
    wavelength = wavelength or lens["wavelengths"][0]
    if lens["surfaces"][0]["thickness"] < 1e10:
        raise AssertionError("the samples image a distant object")
    _, nu, _ = paraxial_rays(lens, wavelength, lens["ebr"], 0.0)
    efl = -lens["ebr"] / nu
    return efl, abs(efl) / (2.0 * lens["ebr"])


def exit_pupil_radius(lens):
    """Distance from the exit pupil to the image (the reference sphere's radius): the stop's
    centre imaged by the surfaces after it."""
    wavelength = lens["wavelengths"][0]
    stop = lens["stop"]
    n = 1.0
    for s in lens["surfaces"][1:stop]:
        n = -n if s["medium"] == "MIRROR" else math.copysign(index_after(s, wavelength), n)
    surfaces = lens["surfaces"]
    # A ray through the stop's centre, traced from the stop to the last surface.
    y, nu = 0.0, 0.01 * n
    for s in surfaces[stop:-1]:
        n_after = -n if s["medium"] == "MIRROR" else math.copysign(index_after(s, wavelength), n)
        nu -= y * (s["curvature"] * (n_after - n) + phase_power(s, wavelength))
        n = n_after
        last = s["thickness"]
        y += last * nu / n
    # Where it crosses the axis, from the image plane.
    return y * n / nu


# ---- exact rays

def conic_hit(p, d, z0, c, k):
    """Where the ray p + t d meets the conic of curvature c and conic constant k with its
    vertex at z0: the point and the unit normal, or None."""
    px, py, pz = p[0], p[1], p[2] - z0
    dx, dy, dz = d
    a = c * (dx * dx + dy * dy + (1 + k) * dz * dz)
    b = 2 * (c * (px * dx + py * dy + (1 + k) * pz * dz) - dz)
    cc = c * (px * px + py * py + (1 + k) * pz * pz) - 2 * pz
    disc = b * b - 4 * a * cc
    if disc < 0:
        return None
    # The root that stays finite as the curvature goes to 0: the sheet through the vertex.
    root = math.sqrt(disc)
    den = -b + (root if dz >= 0 else -root)
    if den == 0:
        return None
    t = 2 * cc / den
    q = [p[0] + t * dx, p[1] + t * dy, p[2] + t * dz]
    normal = [c * q[0], c * q[1], c * (1 + k) * (q[2] - z0) - 1.0]
    length = math.sqrt(sum(v * v for v in normal))
    return t, q, [v / length for v in normal]


def blocked(surface, q):
    """Whether a special aperture of the surface stops the ray at q (ellipses only)."""
    for entry in surface["apertures"].values():
        if entry.get("ATP", 1) not in (0, 1):
            raise AssertionError("only elliptic special apertures are modelled")
        cx, cy = (entry["AX1"] + entry["AX2"]) / 2, (entry["AY1"] + entry["AY2"]) / 2
        hx, hy = (entry["AX2"] - entry["AX1"]) / 2, (entry["AY2"] - entry["AY1"]) / 2
        inside = ((q[0] - cx) / hx) ** 2 + ((q[1] - cy) / hy) ** 2 <= 1
        if entry.get("AAC") == 2 and inside or entry.get("AAC") == 4 and not inside:
            return True
    return False


def exact_ray(lens, p, d, wavelength, image_shift=0.0, last=None):
    """A ray from p along the unit direction d through every surface to the image plane
    (moved by image_shift along the axis), or only as far as surface `last`: the point
    there, the direction before it, the optical path from p and the index there; None when
    the ray fails."""
    n, z, opl = 1.0, 0.0, 0.0
    surfaces = lens["surfaces"]
    last = last or len(surfaces) - 1
    for i, s in enumerate(surfaces[1:], 1):
        hit = conic_hit(p, d, z, s["curvature"], s["conic"])
        if hit is None:
            return None
        t, p, normal = hit
        opl += n * t
        if i == last:
            break
        if blocked(s, p):
            return None
        cosine = sum(d[j] * normal[j] for j in range(3))
        if cosine > 0:
            normal, cosine = [-v for v in normal], -cosine
        if s["medium"] == "MIRROR":
            d = [d[j] - 2 * cosine * normal[j] for j in range(3)]
        else:
            n1 = index_after(s, wavelength)
            mu = n / n1
            k = 1 - mu * mu * (1 - cosine * cosine)
            if k < 0:
                return None
            f = -mu * cosine - math.sqrt(k)
            d = [mu * d[j] + f * normal[j] for j in range(3)]
            if len(s["phase"]) > 1:
                # The grating equation on a flat phase surface: the tangential momentum
                # gains m (l / l0) grad phi; the path gains m (l / l0) phi.
                r2 = p[0] * p[0] + p[1] * p[1]
                grad = sum(2 * j * a * r2 ** (j - 1) for j, a in enumerate(s["phase"]) if j > 0)
                m = s["order"] * wavelength / s["dwv"]
                kx, ky = d[0] + m * grad * p[0] / n1, d[1] + m * grad * p[1] / n1
                d = [kx, ky, math.copysign(math.sqrt(1 - kx * kx - ky * ky), d[2])]
                opl += m * sum(a * r2 ** j for j, a in enumerate(s["phase"]))
            n = n1
        z += s["thickness"]
    if image_shift:
        t = image_shift / d[2]
        p = [p[j] + t * d[j] for j in range(3)]
        opl += n * t
    return p, d, opl, n


def axial_ray(lens, height, wavelength, image_shift=0.0):
    return exact_ray(lens, [0.0, height, -1.0], [0.0, 0.0, 1.0], wavelength, image_shift)


def axis_crossing(lens, fraction, wavelength):
    """Where the axial ray of that pupil fraction crosses the axis, from the image plane."""
    p, d, _, _ = axial_ray(lens, fraction * lens["ebr"], wavelength)
    return -p[1] * d[2] / d[1]


def paraxial_focus(lens, wavelength):
    return axis_crossing(lens, 1e-4, wavelength)


def rim_height(lens, wavelength, shift):
    """Height of the rim ray of the axial bundle on the image plane moved by shift."""
    return axial_ray(lens, lens["ebr"], wavelength, shift)[0][1]


def path_to_sphere(ray, radius):
    """The optical path of a traced ray as far as the sphere of that radius about the axial
    image point, back along the ray from the image plane."""
    p, d, opl, n = ray
    q = [p[0], p[1], 0.0]
    b = sum(q[j] * d[j] for j in range(3))
    t = -b - math.sqrt(b * b - (sum(v * v for v in q) - radius * radius))
    return opl + n * t


def axial_wavefront(lens, image_shift=0.0, points=None):
    """Peak-to-valley and RMS wavefront error and Strehl ratio (the mean phasor, squared) in
    waves of the first wavelength, about the axial image point on the reference sphere
    through the exit pupil, over the pupil lattice."""
    wavelength = lens["wavelengths"][0]
    radius = exit_pupil_radius(lens) + image_shift
    paths, shares = [], []
    for x, y in points or LATTICE:
        ray = exact_ray(lens, [x * lens["ebr"], y * lens["ebr"], -1.0], [0.0, 0.0, 1.0], wavelength, image_shift)
        if ray is not None:
            paths.append(path_to_sphere(ray, radius))
            # In the phasor sum each ray of the default lattice stands for its share of the
            # pupil disc, a ray at the rim for the pupil out to it.
            shares.append(1.0 if points else cell_share(x, y, 17.03))
    waves = [(v - paths[0]) * 1000.0 / wavelength for v in paths]
    mean = sum(waves) / len(waves)
    rms = math.sqrt(sum((w - mean) ** 2 for w in waves) / len(waves))
    phasor = sum(s * cmath.exp(2j * math.pi * w) for s, w in zip(shares, waves)) / sum(shares)
    return max(waves) - min(waves), rms, abs(phasor) ** 2


def golden_minimum(f, low, high, steps=80):
    g = (math.sqrt(5) - 1) / 2
    for _ in range(steps):
        a, b = high - g * (high - low), low + g * (high - low)
        if f(a) < f(b):
            high = b
        else:
            low = a
    return (low + high) / 2


def polychromatic_spot(lens, shift):
    """RMS radius of the axial spot of every wavelength on the image plane moved by shift."""
    total, count = 0.0, 0
    for wavelength in lens["wavelengths"]:
        for x, y in LATTICE:
            if x < 0:
                continue
            ray = exact_ray(lens, [x * lens["ebr"], y * lens["ebr"], -1.0], [0.0, 0.0, 1.0], wavelength, shift)
            if ray is not None:
                total += ray[0][0] ** 2 + ray[0][1] ** 2
                count += 1
    return math.sqrt(total / count)


def field_direction(lens, field):
    """The direction of a distant object point at that fraction of the field in y: the
    fraction of the field angle's tangent."""
    t = field * math.tan(math.radians(lens["angle"]))
    return [0.0, t / math.sqrt(1 + t * t), 1 / math.sqrt(1 + t * t)]


def field_ray(lens, field, x, y, wavelength, image_shift=0.0):
    """The ray of that field through the point (x, y) of surface 1's vertex plane."""
    d = field_direction(lens, field)
    return exact_ray(lens, [x, y - d[1] / d[2], -1.0], d, wavelength, image_shift)


def chief_entry(lens, field):
    """Where the ray of that field that passes the stop's centre (first wavelength) crosses
    surface 1's vertex plane, by the secant method."""
    d = field_direction(lens, field)

    def at_stop(y):
        return exact_ray(lens, [0.0, y - d[1] / d[2], -1.0], d, lens["wavelengths"][0], last=lens["stop"])[0][1]

    y0, y1 = 0.0, -0.01 * lens["ebr"]
    h0, h1 = at_stop(y0), at_stop(y1)
    while abs(h1) > 1e-12 and h1 != h0:
        y0, h0, y1 = y1, h1, y1 - h1 * (y1 - y0) / (h1 - h0)
        h1 = at_stop(y1)
    return y1


def field_spot(lens, field, image_shift=0.0):
    """The RMS radius of the spot of every wavelength about its centroid on the image plane
    (moved by image_shift), and the chief ray's image height: the beam fills the pupil
    lattice laid over a disc of the entrance beam radius on surface 1's vertex plane about
    the chief ray."""
    entry = chief_entry(lens, field)
    points = []
    for wavelength in lens["wavelengths"]:
        for x, y in LATTICE:
            ray = field_ray(lens, field, x * lens["ebr"], entry + y * lens["ebr"], wavelength, image_shift)
            points.append(ray[0])
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    rms = math.sqrt(sum((p[0] - cx) ** 2 + (p[1] - cy) ** 2 for p in points) / len(points))
    return rms, field_ray(lens, field, 0.0, entry, lens["wavelengths"][0], image_shift)[0][1]


def axial_mtf(lens, frequency, samples=121, zones=200):
    """The diffraction MTF on the axis at that frequency (cycles per lens unit), every
    wavelength's transfer function with its weight: the overlap of the pupil function with
    itself sheared by the wavelength times the frequency in the image-space direction
    cosines. The wavefront about the axial image point (on the reference sphere through the
    exit pupil) is traced on zones of the pupil and taken between them by the direction
    cosine of their rays."""
    radius = exit_pupil_radius(lens)
    total = 0.0
    for wavelength, weight in zip(lens["wavelengths"], lens["weights"]):
        cosines, paths = [], []
        for j in range(zones + 1):
            ray = axial_ray(lens, lens["ebr"] * j / zones, wavelength)
            cosines.append(-ray[1][1])
            paths.append(path_to_sphere(ray, radius))
        rim = cosines[-1]

        def wave(r):
            j = min(bisect.bisect(cosines, r), zones) - 1
            f = (r - cosines[j]) / (cosines[j + 1] - cosines[j])
            return paths[j] + f * (paths[j + 1] - paths[j])

        k = 2000.0 * math.pi / wavelength
        shear = wavelength / 1000.0 * frequency
        step = 2 * rim / (samples - 1)
        overlap, area = 0.0, 0
        for i in range(samples):
            x = -rim + i * step
            for j in range(samples):
                y = -rim + j * step
                r = math.hypot(x, y)
                if r > rim:
                    continue
                area += 1
                r2 = math.hypot(x + shear, y)
                if r2 <= rim:
                    overlap += cmath.exp(1j * k * (wave(r2) - wave(r)))
        total += weight * overlap / area
    return abs(total) / sum(lens["weights"])


# ---- what the notes claim

def notes_text(lens):
    return " ".join(lens["notes"])


def check_achromat(test, lens):
    """F and C focus together at 0.7 of the aperture, d's rim ray meets d's paraxial focus,
    and the image lies at the best focus of the three wavelengths."""
    d, f, c = lens["wavelengths"]
    test.assertAlmostEqual(axis_crossing(lens, ZONE, f), axis_crossing(lens, ZONE, c), delta=0.002)
    test.assertLess(abs(rim_height(lens, d, paraxial_focus(lens, d))), 0.5e-3)
    best = golden_minimum(lambda s: polychromatic_spot(lens, s), -1.0, 1.0)
    test.assertLess(abs(best), 0.005)


def check_singlet(test, lens):
    """The bending of least spherical aberration: bent either way at the same focal length,
    the rim ray misses the paraxial focus by more."""
    d = lens["wavelengths"][0]
    efl, _ = paraxial(lens)
    first, second = lens["surfaces"][1], lens["surfaces"][2]

    def spherical(c1):
        saved = first["curvature"], second["curvature"]
        first["curvature"] = c1
        # The second curvature that keeps the focal length, by the secant method.
        lo, hi = saved[1] - 0.005, saved[1] + 0.005
        for _ in range(60):
            second["curvature"] = lo
            f_lo = paraxial(lens)[0] - efl
            second["curvature"] = hi
            f_hi = paraxial(lens)[0] - efl
            lo, hi = hi, hi - f_hi * (hi - lo) / (f_hi - f_lo)
            if abs(hi - lo) < 1e-15:
                break
        second["curvature"] = hi
        value = abs(rim_height(lens, d, paraxial_focus(lens, d)))
        first["curvature"], second["curvature"] = saved
        return value

    own = spherical(first["curvature"])
    for factor in (0.8, 0.9, 0.95, 1.05, 1.1, 1.2):
        test.assertLess(own, spherical(first["curvature"] * factor) * 1.001, factor)


def check_aspheric_singlet(test, lens):
    """A hyperboloid of conic -n squared focuses the beam in the glass perfectly."""
    n = glass_index(lens["surfaces"][1]["medium"], lens["wavelengths"][0])
    test.assertAlmostEqual(lens["surfaces"][2]["conic"], -n * n, delta=1e-5)
    test.assertLess(axial_wavefront(lens)[1], 1e-3)


def check_cooke_triplet(test, lens):
    """The textbook prescription the notes quote, the stop on surface 4, and the image at the
    best focus of d on the axis."""
    text = notes_text(lens)
    radii = [float(v) for v in re.search(r"radii ([-\d. ]+),", text).group(1).split()]
    thicknesses = [float(v) for v in re.search(r"thicknesses ([-\d. ]+),", text).group(1).split()]
    surfaces = lens["surfaces"][1:7]
    test.assertEqual([round(1 / s["curvature"], 3) for s in surfaces], radii)
    test.assertEqual([s["thickness"] for s in surfaces[:5]], thicknesses)
    test.assertEqual([s["medium"] for s in surfaces], ["N-SK16", "AIR", "N-F2", "AIR", "N-SK16", "AIR"])
    test.assertEqual(lens["stop"], 4)
    # Elements that can be made: an edge at their apertures (the first one's faces cross at
    # a radius of 8.41).
    for i in (1, 3, 5):
        test.assertGreater(edge_thickness(lens, i), 0.3, f"the element of surfaces {i} and {i + 1}")
    best = golden_minimum(lambda s: axial_wavefront(lens, s)[1], -0.2, 0.2)
    test.assertLess(abs(best), 0.01)


def check_drawn_as_a_telescope(test, lens):
    """Mirrors drawn with hatched backs (RFH), the default sets' fans in y, in the elevation
    section that the lens drawing shows, and a drawing that reaches the image."""
    test.assertEqual(lens["rows"].count("RFH"), 2)
    test.assertIn("DLRS 3", lens["rows"])
    test.assertFalse(any(row.startswith("DLYF") for row in lens["rows"]))


def check_newtonian(test, lens):
    """A paraboloid of radius 2f images a star perfectly; the diagonal, tilted 45 degrees in
    the elevation section, stands 850 in front of it and the focus 150 to the side."""
    check_drawn_as_a_telescope(test, lens)
    primary, diagonal = lens["surfaces"][1], lens["surfaces"][2]
    efl, _ = paraxial(lens)
    test.assertEqual(primary["conic"], -1.0)
    test.assertAlmostEqual(-1 / primary["curvature"], 2 * efl, delta=1e-6)
    test.assertEqual(diagonal.get("tilt"), ("TLA", 45.0))
    test.assertEqual((primary["thickness"], diagonal["thickness"]), (-850.0, 150.0))
    test.assertAlmostEqual(paraxial_focus(lens, lens["wavelengths"][0]), 0.0, delta=1e-6)
    test.assertLess(axial_wavefront(lens)[1], 1e-4)


def check_ritchey_chretien(test, lens):
    """Both conics from the aplanatic two-mirror formulas for primary focal length f1,
    secondary magnification m and back focus b (D. J. Schroeder, Astronomical Optics):
    K1 = -1 - 2 (1 + beta) / (m^2 (m - beta)), K2 = -((m + 1)/(m - 1))^2 - 2 m (m + 1) /
    ((m - 1)^3 (m - beta)), beta = b / f1; no spherical aberration on the axis, and at the
    edge of the field the coma of the tangential fan's rim rays under 2 % of a classical
    Cassegrain's (paraboloid primary) of the same layout: what remains, 1.1 %, is of higher
    order (it stays with the prescription unrounded)."""
    check_drawn_as_a_telescope(test, lens)
    primary, secondary = lens["surfaces"][1], lens["surfaces"][2]
    f1, m, b = 750.0, 8.0 / 3.0, 250.0
    # The secondary's shadow on the primary, the obscuration the notes give, is the
    # secondary's own size: the axial bundle's width where the secondary stands.
    shadow = primary["apertures"][1]
    test.assertEqual((shadow["AAC"], shadow["AX2"], shadow["AY2"]), (2, 47.0, 47.0))
    test.assertIn(f"obscuration {shadow['AY2'] / lens['ebr']:.3f}", notes_text(lens))
    test.assertAlmostEqual(lens["ebr"] * (1 + primary["thickness"] / f1), shadow["AY2"], delta=2.0)
    beta = b / f1
    test.assertAlmostEqual(-0.5 / primary["curvature"], f1, delta=1e-6)
    test.assertAlmostEqual(primary["conic"], -1 - 2 * (1 + beta) / (m * m * (m - beta)), delta=1e-6)
    test.assertAlmostEqual(secondary["conic"],
                           -((m + 1) / (m - 1)) ** 2 - 2 * m * (m + 1) / ((m - 1) ** 3 * (m - beta)), delta=1e-6)
    test.assertAlmostEqual(primary["thickness"] + secondary["thickness"], b, delta=0.01)
    test.assertLess(axial_wavefront(lens)[1], 0.01)

    def coma(conics):
        # The rays of the tangential fan with the primary's centre open, the chief ray too.
        saved = primary["conic"], secondary["conic"], primary["apertures"]
        primary["conic"], secondary["conic"], primary["apertures"] = conics + ({},)
        angle = math.radians(lens["angle"])
        d = [0.0, math.sin(angle), math.cos(angle)]
        start = lambda h: [0.0, h - math.tan(angle), -1.0]
        ends = [exact_ray(lens, start(h), d, lens["wavelengths"][0])[0][1] for h in (lens["ebr"], -lens["ebr"])]
        middle = exact_ray(lens, start(0.0), d, lens["wavelengths"][0])[0][1]
        primary["conic"], secondary["conic"], primary["apertures"] = saved
        return (ends[0] + ends[1]) / 2 - middle

    classical = coma((-1.0, -((m + 1) / (m - 1)) ** 2))
    test.assertLess(abs(coma((primary["conic"], secondary["conic"]))), 0.02 * abs(classical))


def edge_thickness(lens, i):
    """The axial distance from surface i to surface i + 1 at the larger of their apertures."""
    first, second = lens["surfaces"][i], lens["surfaces"][i + 1]
    h = max(first["aperture"], second["aperture"])

    def sag(c):
        return c * h * h / (1 + math.sqrt(1 - c * c * h * h))

    return first["thickness"] - sag(first["curvature"]) + sag(second["curvature"])


# The fields of the Tessar's notes.
TESSAR_FIELDS = (0.0, 0.7, 1.0)


def check_tessar(test, lens):
    """The Tessar form: a positive front singlet, a biconcave singlet whose rear face is the
    stop, and a cemented positive pair behind it, every element and air space thicker than
    nothing at the rims of the apertures the file gives. What the notes give of the field:
    the RMS spot of the three wavelengths on the axis, at 0.7 of the field and at its edge,
    the image where the squares of those spots, weighted as the notes say, are least, and
    the axial MTF at 40 cycles per mm."""
    s = lens["surfaces"]
    test.assertEqual(lens["stop"], 4)
    test.assertEqual([x["medium"] == "AIR" for x in s[1:8]], [False, True, False, True, False, False, True])
    test.assertGreater(s[1]["curvature"] - s[2]["curvature"], 0.0)
    test.assertLess(s[3]["curvature"], 0.0)
    test.assertGreater(s[4]["curvature"], 0.0)
    for i in range(1, 7):
        test.assertGreater(edge_thickness(lens, i), 0.5, i)
    text = notes_text(lens)
    claimed = re.search(r"RMS spot of d, F and C ([\d.]+) on the axis, ([\d.]+) at 0.7 field, ([\d.]+) at"
                        r" full field", text).groups()
    for field, value in zip(TESSAR_FIELDS, claimed):
        test.assertAlmostEqual(field_spot(lens, field)[0], float(value), delta=0.0005)
    weights = [float(v) for v in re.search(r"squares weighted (\d+):(\d+):(\d+) are least", text).groups()]

    def merit(shift):
        return sum(w * field_spot(lens, f, shift)[0] ** 2 for w, f in zip(weights, TESSAR_FIELDS))

    # The image distance is rounded to 0.001 in the file.
    test.assertLess(abs(golden_minimum(merit, -0.05, 0.05, steps=24)), 0.001)
    # The note gives what the program prints at its default grid, whose 17 lattice lines
    # sample the Tessar's steep wavefront with the figure some 0.002 below the converged
    # one: within 0.003 and the note's rounding of this quadrature's.
    mtf = re.search(r"Axial MTF of d, F and C ([\d.]+) at (\d+) cycles per mm", text).groups()
    test.assertAlmostEqual(axial_mtf(lens, float(mtf[1])), float(mtf[0]), delta=0.005 + 0.003)


def check_stop(surface):
    def check(test, lens):
        test.assertEqual(lens["stop"], surface)
        test.assertIn(f"surface {surface} is the stop", notes_text(lens))
    return check


def check_telephoto(test, lens):
    """From the front vertex to the image 0.8 of the focal length."""
    efl, _ = paraxial(lens)
    length = sum(s["thickness"] for s in lens["surfaces"][1:-1])
    test.assertAlmostEqual(length / efl, 0.8, delta=0.002)


def check_retrofocus(test, lens):
    """A back focus of 45, longer than the focal length, and the stop on surface 7."""
    test.assertEqual(lens["surfaces"][-2]["thickness"], 45.0)
    test.assertGreater(45.0, paraxial(lens)[0])
    check_stop(7)(test, lens)


def no_claim(test, lens):
    pass


CLAIMS = {
    "singlet.len": check_singlet,
    "achromat.len": check_achromat,
    "cooke_triplet.len": check_cooke_triplet,
    "tessar.len": check_tessar,
    "double_gauss.len": check_stop(6),
    "petzval.len": no_claim,
    "telephoto.len": check_telephoto,
    "retrofocus.len": check_retrofocus,
    "newtonian.len": check_newtonian,
    "ritchey_chretien.len": check_ritchey_chretien,
    "aspheric_singlet.len": check_aspheric_singlet,
    "hybrid_achromat.len": check_achromat,
}


# ---- what the session shows

def reading(text):
    """A printed number with the half unit of its last printed digit: the program prints six
    decimals, or five significant digits in exponent form, or -- for 0."""
    if text == "--":
        return 0.0, 0.5e-6
    mantissa = text.lower().split("e")[0]
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    exponent = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
    return float(text), 0.5 * 10.0 ** (exponent - decimals)


def session_values():
    """What the sample-lens session shows for each lens it opens: focal length, F-number,
    the axial wavefront's peak-to-valley, RMS and Strehl ratio (the first wavefront after
    the lens opens), the height on the image of each axial ray it traces (pupil fraction,
    wavelength number, height) and of each field's reference ray, the RMS radius of each
    field's polychromatic spot diagram (field, image height, RMS radius) and the rows of a
    polychromatic MTF table (frequency, modulus)."""
    values, current, wavefront_next, ray = {}, None, False, None
    polychromatic_mtf = False
    image_height, spot_field, spot_next = None, None, False
    with open(SESSION, encoding="utf-8") as f:
        for line in f:
            opened = re.match(r"> open lens public len (\S+)", line)
            if opened:
                current = opened.group(1)
                continue
            traced = re.match(r"> ray 0 0 0 0 0 (\S+) 0 (\d)$", line)
            if traced:
                ray = (float(traced.group(1)), int(traced.group(2)))
                continue
            landed = re.match(r"\s+(\d+)\s+(\S+)\s", line)
            if ray and landed and int(landed.group(1)) == len(read_lens(os.path.join(LENS_FOLDER, current))["surfaces"]) - 1:
                values.setdefault(current, {}).setdefault("rays", []).append(ray + (reading(landed.group(2)),))
                ray = None
            image = re.match(r"Image y, x[^:]*:\s+(\S+)", line)
            if image:
                image_height = reading(image.group(1))
            spot = re.match(r"Object point (\S+) 0 0 POLYCHROMATIC", line)
            if spot:
                spot_field = float(spot.group(1))
            if spot_next:
                spots = values.setdefault(current, {}).setdefault("spots", [])
                spots.append((spot_field, image_height, reading(line.split()[2])))
            spot_next = line.split()[:3] == ["RMS", "Y", "RMS"]
            mtf = re.match(r"\s+\d+\s+(\S+)\s+(\S+)\s+--\s+\S+$", line)
            if mtf and polychromatic_mtf:
                values.setdefault(current, {}).setdefault("mtf", []).append((reading(mtf.group(1))[0],
                                                                            reading(mtf.group(2))))
            if line.startswith(("DIFFRACTION MTF", "Cutoff frequency")):
                polychromatic_mtf = line.strip() == "DIFFRACTION MTF, POLYCHROMATIC"
            efl = re.search(r"Effective focal length\s+(\S+)", line)
            fno = re.search(r"Working F-number\s+(\S+)", line)
            if efl:
                values.setdefault(current, {})["efl"] = reading(efl.group(1))
            if fno:
                values.setdefault(current, {})["fno"] = reading(fno.group(1))
            if wavefront_next:
                pv, rms, strehl = line.split()[:3]
                values.setdefault(current, {}).setdefault("wavefront", (reading(pv), reading(rms), reading(strehl)))
            wavefront_next = line.startswith("Wavelength (P-V, RMS, Strehl")
    return values


class SampleLenses(unittest.TestCase):
    def test_every_sample_is_designed_and_opened(self):
        files = sorted(n for n in os.listdir(LENS_FOLDER) if n.endswith(".len"))
        self.assertEqual(files, sorted(DESIGN))
        self.assertEqual(sorted(session_values()), sorted(DESIGN))

    def test_focal_length_f_number_and_field(self):
        printed = session_values()
        for name, (design_efl, design_fno, design_field) in sorted(DESIGN.items()):
            with self.subTest(lens=name):
                lens = read_lens(os.path.join(LENS_FOLDER, name))
                self.assertTrue(lens.get("ended"))
                self.assertLessEqual(len(lens["title"]), 32)
                efl, fno = paraxial(lens)
                # Radii and thicknesses are rounded to 0.01 in the files.
                self.assertAlmostEqual(efl / design_efl, 1.0, delta=0.003)
                self.assertAlmostEqual(fno / design_fno, 1.0, delta=0.003)
                self.assertEqual(lens["angle"], design_field)
                for key, value in (("efl", efl), ("fno", fno)):
                    shown, half_unit = printed[name][key]
                    self.assertAlmostEqual(shown, value, delta=1.01 * half_unit)

    def test_notes_name_the_source_and_the_design(self):
        for name, (design_efl, design_fno, design_field) in sorted(DESIGN.items()):
            with self.subTest(lens=name):
                text = notes_text(read_lens(os.path.join(LENS_FOLDER, name)))
                self.assertGreaterEqual(len(text), 100)
                self.assertRegex(text, r"[Dd]esigned here|first principles|patent|textbook")
                self.assertIn(f"f {design_efl:g}", text)
                self.assertIn(f"F/{design_fno:g}", text)

    def test_what_the_notes_claim(self):
        for name, check in sorted(CLAIMS.items()):
            with self.subTest(lens=name):
                check(self, read_lens(os.path.join(LENS_FOLDER, name)))

    def test_rays_as_the_session_shows_them(self):
        """The achromats' F and C rays of the zone land where this trace puts them: the
        program's dispersion of glass and of the diffractive surface is the grating
        equation's and the catalog's."""
        printed = session_values()
        for name in ("achromat.len", "hybrid_achromat.len"):
            lens = read_lens(os.path.join(LENS_FOLDER, name))
            rays = printed[name]["rays"]
            self.assertEqual([(f, w) for f, w, _ in rays], [(0.7071, 2), (0.7071, 3)])
            for fraction, number, (shown, half_unit) in rays:
                with self.subTest(lens=name, wavelength=number):
                    height = axial_ray(lens, fraction * lens["ebr"], lens["wavelengths"][number - 1])[0][1]
                    self.assertAlmostEqual(shown, height, delta=1.01 * half_unit)

    def test_field_spots_as_the_session_shows_them(self):
        """The Tessar's spots at 0.7 of the field and at its edge, as the notes give them:
        the program's reference ray lands where this trace's chief ray does, and its spot
        diagram's RMS radius is this trace's."""
        lens = read_lens(os.path.join(LENS_FOLDER, "tessar.len"))
        spots = session_values()["tessar.len"]["spots"]
        self.assertEqual([field for field, _, _ in spots], [0.7, 1.0])
        for field, (height, height_unit), (rms, rms_unit) in spots:
            with self.subTest(field=field):
                traced_rms, traced_height = field_spot(lens, field)
                self.assertAlmostEqual(height, traced_height, delta=1.01 * height_unit + 2e-6)
                self.assertAlmostEqual(rms, traced_rms, delta=1.01 * rms_unit + 2e-6)

    def test_tessar_mtf_as_the_session_shows_it(self):
        """The Tessar's notes give the axial MTF that the program prints at its default grid,
        rounded as they write it."""
        text = notes_text(read_lens(os.path.join(LENS_FOLDER, "tessar.len")))
        claimed, frequency = re.search(r"Axial MTF of d, F and C ([\d.]+) at (\d+) cycles per mm", text).groups()
        printed = dict(session_values()["tessar.len"]["mtf"])
        self.assertEqual(f"{printed[float(frequency)][0]:.{len(claimed.split('.')[1])}f}", claimed)

    def test_axial_wavefront_as_the_session_shows_it(self):
        printed = session_values()
        for name in sorted(DESIGN):
            with self.subTest(lens=name):
                traced = axial_wavefront(read_lens(os.path.join(LENS_FOLDER, name)))
                # The program's paths carry rounding of some 1e-10 of a lens unit, and its
                # phasors take their phases in whole degrees (its table of sines), which moves
                # a Strehl ratio by up to some 0.002.
                for value, (shown, half_unit), slack in zip(traced, printed[name]["wavefront"], (2e-6, 2e-6, 2e-3)):
                    self.assertAlmostEqual(shown, value, delta=1.01 * half_unit + slack)


if __name__ == "__main__":
    unittest.main(verbosity=2)
