#!/usr/bin/env python3
"""Every reader of a surface's aperture against an independent trace: the lens data (the
surface and aperture listings, the lens sheet, an aperture pickup on an ordinary surface and on
the image surface, an ET solve at height 0, the fixing of solved apertures by a temperature
change) take the set-up's aperture, the paraxial rays' height |y| + |yc| with the chief ray
through the centre of the stop; the part drawn and made (the section drawing's profile, the
STEP solid's rim) takes the real beam's footprint where it reaches farther.

Two lenses beside this script:
- aperture_stop_behind.len: a singlet, the stop 10 behind it, a second singlet whose thickness
  is an ET solve at height 0, and a plane and the image surface that pick up surface 1's
  aperture. Surfaces 1 and 2 lie before the stop: their apertures are final only once the
  chief ray is known, so a pickup that copied them early would be wrong.
- aperture_plane_stop.len: a plane stop 10 in front of a strong singlet at 10 degrees; the
  real rim rays land beyond the paraxial height on both faces.

The paraxial trace and the exact trace (Snell's law on spheres, numpy) are this script's own;
the refractive index comes from the Sellmeier coefficients of the public glass catalog, the
expansion coefficient from its TCE column.

Usage: aperture_readers.py <kerugui>
"""
import os
import re
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "public"))
import sample_lenses_check  # noqa: E402  (the catalogs' Sellmeier indices)

STOP_BEHIND = os.path.join(HERE, "aperture_stop_behind.len")
PLANE_STOP = os.path.join(HERE, "aperture_plane_stop.len")
WAVELENGTHS = (0.58756, 0.48613, 0.65627)
MARK = "@@ {}"
LISTED = 2e-6  # the listings print six decimals
NUMBER = re.compile(r"-?\d+\.\d*(e[-+]\d+)?")


def n_bk7(wavelength):
    return sample_lenses_check.glass_index("N-BK7", wavelength)


def tce_bk7():
    return float(sample_lenses_check.GLASSES["N-BK7"][0][1][5])


def sag(radius, h):
    c = 1.0 / radius
    return c * h * h / (1.0 + numpy.sqrt(1.0 - c * c * h * h))


def stop_behind_apertures():
    """Apertures of aperture_stop_behind.len by the paraxial rays of the first wavelength, and
    the thickness its ET solve gives: (apertures by surface, thickness of surface 4)."""
    n = n_bk7(WAVELENGTHS[0])
    # (curvature, index after) of surfaces 1 to 7; the thickness after surface 4 is solved.
    surfaces = [(1 / 50, n), (-1 / 50, 1.0), (0.0, 1.0), (1 / 80, n), (-1 / 80, 1.0), (0.0, 1.0), (0.0, 1.0)]
    thickness = {1: 5.0, 2: 10.0, 3: 10.0, 5: 30.0, 6: 10.0}
    stop = 3
    # Marginal ray from the object at infinity at the beam radius; the chief ray at 5 degrees,
    # first through the vertex of surface 1, then shifted by the multiple of the marginal ray
    # that puts it through the centre of the stop (rays add: the trace is linear).
    rays = numpy.array([[8.0, 0.0], [0.0, numpy.tan(numpy.radians(5.0))]])  # (y, n u) each
    heights = {}
    before = 1.0
    th4 = None
    for s, (c, after) in enumerate(surfaces, start=1):
        heights[s] = rays[:, 0].copy()
        rays[:, 1] = rays[:, 1] - rays[:, 0] * c * (after - before)
        if s == 7:
            break
        if s == 4:
            # ET at height 0: the edge thickness at surface 4's own aperture, which lies after the
            # stop and is final here.
            h = aperture_of(heights, 4, stop)
            th4 = 1.0 + sag(80.0, h) - sag(-80.0, h)
            thickness[4] = th4
        rays[:, 0] = rays[:, 0] + thickness[s] * rays[:, 1] / after
        before = after
    apertures = {s: aperture_of(heights, s, stop) for s in heights}
    apertures[6] = apertures[7] = apertures[1]  # PK AP 1: surface 1's final aperture
    return apertures, th4


def aperture_of(heights, s, stop):
    k = heights[stop][1] / heights[stop][0]
    y, yc = heights[s][0], heights[s][1] - k * heights[s][0]
    return abs(y) + abs(yc)


def plane_stop_apertures():
    """Paraxial apertures of surfaces 2 and 3 of aperture_plane_stop.len (the stop on
    surface 1, so the chief ray starts through its centre)."""
    n = n_bk7(WAVELENGTHS[0])
    rays = numpy.array([[6.0, 0.0], [0.0, numpy.tan(numpy.radians(10.0))]])
    rays[:, 0] += 10.0 * rays[:, 1]
    found = {2: abs(rays[0, 0]) + abs(rays[1, 0])}
    rays[:, 1] -= rays[:, 0] * (1 / 30) * (n - 1.0)
    rays[:, 0] += 6.0 * rays[:, 1] / n
    found[3] = abs(rays[0, 0]) + abs(rays[1, 0])
    return found


def plane_stop_footprints():
    """The farthest a real ray lands from the axis on surfaces 2 and 3: the stop's rim at 24
    points and its centre, the axial and the four extreme field points, every wavelength."""
    widest = {2: 0.0, 3: 0.0}
    for wavelength in WAVELENGTHS:
        n = n_bk7(wavelength)
        faces = [(2, 10.0, 30.0, 1.0, n), (3, 16.0, -30.0, n, 1.0)]
        for fx, fy in ((0, 0), (0, 1), (0, -1), (1, 0), (-1, 0)):
            a = numpy.radians(10.0)
            d0 = numpy.array([numpy.sin(a) * fx, numpy.sin(a) * fy, numpy.cos(a)])
            for k in range(25):
                t = 2 * numpy.pi * k / 24
                p = numpy.array([6.0 * numpy.sin(t), 6.0 * numpy.cos(t), 0.0]) if k < 24 else numpy.zeros(3)
                d = d0.copy()
                for s, vertex, radius, before, after in faces:
                    centre = numpy.array([0.0, 0.0, vertex + radius])
                    o = p - centre
                    b = o @ d
                    root = numpy.sqrt(b * b - (o @ o - radius * radius))
                    hits = [p + r * d for r in (-b - root, -b + root)]
                    p = min(hits, key=lambda q: abs(q[2] - vertex))
                    normal = (p - centre) / radius
                    if normal @ d < 0:
                        normal = -normal
                    mu = before / after
                    cos_i = normal @ d
                    d = mu * d + (numpy.sqrt(1 - mu * mu * (1 - cos_i * cos_i)) - mu * cos_i) * normal
                    widest[s] = max(widest[s], float(numpy.hypot(p[0], p[1])))
    return widest


def blocks(output):
    parts = re.split(r"^" + re.escape(MARK.format("")) + r"(\w+)\n", output, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def marked(name):
    return f'printf "{MARK.format(name)}\\n"'


def label_surface(label):
    return {"OBJ": 0, "AST": 3, "IMS": 7}.get(label, int(label) if label.isdigit() else None)


def aperture_listing(text):
    """list_apertures: surface -> (kind, aperture)."""
    found = {}
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 3 and words[0].isdigit() and words[1] in ("CMP", "SPC", "PKP", "FIX"):
            found[int(words[0])] = (words[1], float(words[2]))
    return found


def surface_listing(text, stop):
    """list_surfaces_radius: surface -> (thickness, aperture), None where it shows "--"."""
    found = {}
    for line in text.splitlines():
        words = line.split()
        s = stop if words[:1] == ["AST"] else label_surface(words[0]) if words else None
        values = [None if w == "--" else float(w) for w in words[1:] if w == "--" or NUMBER.fullmatch(w)]
        if s and len(values) >= 3:
            found[s] = (values[1], values[2])
    return found


def sheet_apertures(text, stop):
    """The lens sheet's rows as the placement of its area shows them: surface -> aperture."""
    found = {}
    for line in text.splitlines():
        m = re.match(r"\s*\d+: +(\w+) \|([^|]*)\|([^|]*)\|([^|]*)\|", line)
        if not m:
            continue
        s = stop if m.group(1) == "AST" else label_surface(m.group(1))
        if s:
            found[s] = float(m.group(4).split()[0])
    return found


def step_rims(text):
    """Radii of the STEP file's circles, in the order written (face 0, face 1, the rim flat)."""
    return [float(r) for r in re.findall(r"CIRCLE\('',#\d+,([-\d.eE+]+)\)", text)]


def dxf_profiles(text):
    """The largest distance from the axis of the section's profile lines of each surface."""
    lines = text.split("\n")
    widest, surface, in_profile = {}, None, False
    for code, value in zip(lines[0::2], lines[1::2]):
        code = code.strip()
        if code == "999":
            m = re.match(r"Surface: (\d+)", value)
            surface = int(m.group(1)) if m else None
        elif code == "0":
            in_profile = surface is not None and value in ("POLYLINE", "VERTEX")
        elif code == "20" and in_profile:
            widest[surface] = max(widest.get(surface, 0.0), abs(float(value)))
    return widest


def near(got, wanted, tolerance=LISTED):
    return got is not None and abs(got - wanted) <= tolerance


def check_stop_behind(program):
    problems = []
    apertures, th4 = stop_behind_apertures()
    lines = ["open lens current . aperture_stop_behind.len no", marked("listed"), "list_apertures",
             "list_surfaces_radius", "new_lens 0", "\x1bplacement areas", "\x1bkey Ctrl+Enter", "TEM 40 On",
             marked("warmed"), "list_apertures"]
    output, _ = run_session.run_typed(program, lines, [STOP_BEHIND], "ok;no")
    found = blocks(output)
    if set(found) != {"listed", "warmed"}:
        return [f"the run stopped early:\n{output}"]
    listed = aperture_listing(found["listed"])
    surfaces = surface_listing(found["listed"], 3)
    sheet = sheet_apertures(found["listed"], 3)
    # The temperature command fixes each solved aperture at its value and the expansion
    # scales it with the glass it bounds: the singlets' four faces; the stop (air on both
    # sides) keeps its value; the pickups copy surface 1's value anew.
    f = 1 + tce_bk7() * 1e-7 * (40 - 20)
    expanded = {s: apertures[s] * (1.0 if s == 3 else f) for s in range(1, 6)}
    expanded[6] = expanded[7] = expanded[1]
    warmed = aperture_listing(found["warmed"])
    for s, wanted in sorted(apertures.items()):
        kind = "PKP" if s in (6, 7) else "CMP"
        reader = "pickup of surface 1's aperture" if s in (6, 7) else "solved aperture"
        if listed.get(s, (None, None))[0] != kind or not near(listed[s][1], wanted):
            problems.append(f"list_apertures, surface {s} ({reader}): {listed.get(s)}, paraxial trace {wanted:.6f}")
        if not near(surfaces.get(s, (None, None))[1], wanted):
            problems.append(f"list_surfaces_radius, surface {s}: {surfaces.get(s)}, paraxial trace {wanted:.6f}")
        if not near(sheet.get(s), wanted):
            problems.append(f"lens sheet, surface {s}: {sheet.get(s)}, paraxial trace {wanted:.6f}")
        kind = "PKP" if s in (6, 7) else "SPC"
        if warmed.get(s, (None, None))[0] != kind or not near(warmed[s][1], expanded[s]):
            problems.append(f"after TEM 40, surface {s}: {warmed.get(s)}, the aperture expanded {expanded[s]:.6f}")
    if not near(surfaces.get(4, (None, None))[0], th4):
        problems.append(f"ET at height 0 on surface 4: thickness {surfaces.get(4)}, the sags at its aperture "
                        f"{apertures[4]:.6f} give {th4:.6f}")
    if problems:
        problems.append(output)
    return problems


def check_plane_stop(program):
    problems = []
    paraxial = plane_stop_apertures()
    footprints = plane_stop_footprints()
    rims = {s: max(paraxial[s], footprints[s]) for s in (2, 3)}
    for s in (2, 3):
        if footprints[s] < paraxial[s] + 1e-3:
            problems.append(f"surface {s}: the fixture's real beam should reach beyond the paraxial rays")
    lines = ["open lens current . aperture_plane_stop.len no", "list_apertures", 'export_step 0, "lens.stp"',
             'export_dxf 1, 0, 0, 0, 0, 0, "lens.dxf"']
    output, files = run_session.run_typed(program, lines, [PLANE_STOP], "no", ("lens.stp", "lens.dxf"))
    listed = aperture_listing(output)
    for s in (2, 3):
        if not near(listed.get(s, (None, None))[1], paraxial[s]):
            problems.append(f"list_apertures, surface {s}: {listed.get(s)}, paraxial trace {paraxial[s]:.6f}")
    circles = step_rims(files["lens.stp"] or "")
    if len(circles) < 2 or not near(circles[0], rims[2], 1e-9) or not near(circles[1], rims[3], 1e-9):
        problems.append(f"STEP rims {circles[:2]}, real beam {rims[2]:.10f} {rims[3]:.10f}")
    drawn = dxf_profiles(files["lens.dxf"] or "")
    for s in (2, 3):
        if not near(drawn.get(s), rims[s], 1e-9):
            problems.append(f"section drawing, surface {s}: profile to {drawn.get(s)}, real beam {rims[s]:.10f}")
    if problems:
        problems.append(output)
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check_stop_behind(program) + check_plane_stop(program))


if __name__ == "__main__":
    sys.exit(main())
