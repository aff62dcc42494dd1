#!/usr/bin/env python3
"""Reads back the drawing-polygon faces that a session exported, independently of the program.

Usage: check_polygon_faces.py file.dxf file.igs section.dxf   (in the run folder)

DXF: the 3DFACE entities between the comment "Surface Range: 0 to 0" and the next comment,
each with its layer and its four corners. IGES: every facet (a closed curve, type 106, in
the plane frame of its transformation matrix, type 124) taken to global coordinates; the
first facets must be the DXF faces, corner for corner, to 1e-9. Section DXF: the last three
polylines drawn after the last surface and before the rays, each with its points (a point
repeated at once counted one).
"""
import sys


def dxf_faces(name):
    lines = open(name).read().split("\n")[:-1]
    pairs = list(zip(lines[0::2], lines[1::2]))
    start = pairs.index(("999", "Surface Range: 0 to 0")) + 1
    faces = []
    for code, value in pairs[start:]:
        if code == "999":
            break
        if code == "  0":
            faces.append({"kind": value, "corners": [[0.0] * 3 for _ in range(4)]})
        elif code == "  8":
            faces[-1]["layer"] = value
        elif code.strip().isdigit() and 10 <= int(code) <= 33:
            faces[-1]["corners"][int(code) % 10][int(code) // 10 - 1] = float(value)
    return faces


def iges_facets(name):
    lines = open(name).read().split("\n")[:-1]
    d = [l for l in lines if l[72] == "D"]
    p = [l for l in lines if l[72] == "P"]
    entities = []
    for k in range(0, len(d), 2):
        start, count = int(d[k][8:16]), int(d[k + 1][24:32])
        matrix = int(d[k][48:56].strip() or 0)
        text = "".join(l[:64].rstrip() for l in p[start - 1:start - 1 + count])
        fields = text.rstrip(";").split(",")
        entities.append((int(fields[0]), matrix, [float(f) for f in fields[1:]]))
    facets = []
    for kind, matrix, values in entities:
        if kind != 106:
            continue
        m = entities[(matrix - 1) // 2][2]
        corners = []
        for j in range(5):
            u, v = values[3 + 2 * j], values[4 + 2 * j]
            corners.append([m[4 * i] * u + m[4 * i + 1] * v + m[4 * i + 3] for i in range(3)])
        facets.append(corners[:4])
    return facets


def section_polylines(name):
    lines = open(name).read().split("\n")[:-1]
    pairs = list(zip(lines[0::2], lines[1::2]))
    comments = [k for k, pair in enumerate(pairs) if pair[0] == "999"]
    last_surface = max(k for k in comments if pairs[k][1].startswith("Surface: "))
    end = min([k for k in comments if k > last_surface] + [len(pairs)])
    polylines, inside = [], False
    for code, value in pairs[last_surface:end]:
        if code == "  0":
            inside = value == "VERTEX"
            if value == "POLYLINE":
                polylines.append([])
            elif inside:
                polylines[-1].append([0.0] * 3)
        elif inside and code.strip() in ("10", "20", "30"):
            polylines[-1][-1][int(code) // 10 - 1] = float(value)
    return [[p for k, p in enumerate(line) if k == 0 or p != line[k - 1]] for line in polylines]


dxf, igs, section = sys.argv[1], sys.argv[2], sys.argv[3]
faces = dxf_faces(dxf)
print("%s: %d faces after Surface Range: 0 to 0" % (dxf, len(faces)))
for f in faces:
    print("  %s layer %s: %s" % (f["kind"], f["layer"],
                                 "  ".join("(%.6f, %.6f, %.6f)" % tuple(c) for c in f["corners"])))
facets = iges_facets(igs)
same = all(abs(a - b) < 1e-9 for f, g in zip(faces, facets) for c, e in zip(f["corners"], g) for a, b in zip(c, e))
print("%s: %d facets, the first %d on the DXF faces: %s" % (igs, len(facets), len(faces), same))
print("%s: the last three polylines before the rays:" % section)
for line in section_polylines(section)[-3:]:
    print("  " + "  ".join("(%.6f, %.6f, %.6f)" % tuple(c) for c in line))
