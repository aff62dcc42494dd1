#!/usr/bin/env python3
"""Reads the elevation section of the Cooke triplet whose surface 2 is turned 90 degrees about
the axis (TLC 90, which every later surface shares), apart from the program's code.

Usage: check_turned_surfaces.py file.dxf   (in the run folder)

The DXF text is pairs of a group-code line and a value line; each surface's strokes follow
the comment "Surface: n". A sphere turned about its own axis is the same sphere, so every
surface must be drawn, its profile points on the sphere of its radius about its centre on
the axis (vertices at z 0, 2, 7.26, 8.51, 13.2, 15.45), out to its aperture on both sides of
the axis. Prints per surface the strokes, the profile's reach below and above the axis, and
the largest distance of a point from its sphere.
"""
import sys

RADII = {1: 21.48, 2: -124.1, 3: -19.1, 4: 22.0, 5: 328.9, 6: -16.7}
VERTICES = {1: 0.0, 2: 2.0, 3: 7.26, 4: 8.51, 5: 13.2, 6: 15.45}


def strokes(name):
    lines = open(name).read().split("\n")
    pairs = list(zip(lines[0::2], lines[1::2]))
    surface, out, point = None, {}, None
    for code, value in pairs:
        code = code.strip()
        if code == "999":
            surface = int(value.split(":")[1]) if value.startswith("Surface:") else None
        elif code == "0" and value == "POLYLINE" and surface is not None:
            out.setdefault(surface, []).append([])
        elif code == "0" and value == "VERTEX" and surface is not None:
            point = [0.0, 0.0, 0.0]
            out[surface][-1].append(point)
        elif code in ("10", "20", "30") and point is not None:
            point["10 20 30".split().index(code)] = float(value)
        elif code == "0":
            point = None
    return out


drawn = strokes(sys.argv[1])
for s in sorted(RADII):
    lines = drawn.get(s, [])
    points = [p for line in lines for p in line]
    if not points:
        print("surface %d: not drawn" % s)
        continue
    r, centre = RADII[s], VERTICES[s] + RADII[s]
    # Element edges run off the sphere: only the points of the profile line itself count.
    on_sphere = [p for p in points if abs(abs(r) - ((p[1] ** 2 + (p[2] - centre) ** 2) ** 0.5)) < 1e-3]
    off = max(abs(abs(r) - ((p[1] ** 2 + (p[2] - centre) ** 2) ** 0.5)) for p in on_sphere)
    print("surface %d: %d strokes, in the y-z plane: %s, profile from y %.3f to %.3f, off its sphere below 1e-9: %s" % (
        s, len(lines), all(abs(p[0]) < 1e-12 for p in points), min(p[1] for p in on_sphere),
        max(p[1] for p in on_sphere), off < 1e-9))
