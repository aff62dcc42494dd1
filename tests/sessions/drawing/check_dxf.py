#!/usr/bin/env python3
"""Checks DXF files a session wrote, independently of the program's own code.

Usage: check_dxf.py file...   (in the run folder)

For each file: the text is pairs of a group-code line and a value line; the file opens with
comments, a TABLES section whose layer table declares the layers 0 to 7, and one ENTITIES
section, and ends with ENDSEC and EOF; every POLYLINE (66 = 1,
70 = 8) is followed by its VERTEX entities (70 = 32) and one SEQEND on the same layer;
coordinates are numbers in the C form; 3DFACE corners of the singlet lie on its two spheres
or, carrying the smaller surface out, on the rim. Prints per file the comments, the entity counts by
layer, and for the singlet's first surface the largest distance of a profile vertex from
the sphere of radius 50 (which must be below 1e-9).
"""
import math
import re
import sys

NUMBER = re.compile(r"^ ?-?\d+(\.\d+)?(E[-+]\d\d)?$")


def check(name):
    with open(name, "rb") as f:
        data = f.read()
    problems = []
    if b"\r" in data:
        problems.append("carriage return")
    lines = data.decode("ascii").split("\n")
    if lines[-1] != "":
        problems.append("last line not ended")
    lines = lines[:-1]
    if len(lines) % 2:
        problems.append("odd number of lines")
    pairs = list(zip(lines[0::2], lines[1::2]))
    comments = [v for c, v in pairs if c == "999"]
    body = [(c, v) for c, v in pairs if c != "999"]
    if body[:2] == [("  0", "SECTION"), ("  2", "TABLES")]:
        end = body.index(("  0", "ENDSEC"))
        declared = {body[k + 1][1] for k in range(2, end - 1) if body[k] == ("  0", "LAYER") and body[k + 1][0] == "  2"}
        if declared != {str(n) for n in range(8)}:
            problems.append("layers declared: %s" % " ".join(sorted(declared)))
        body = body[end + 1:]
    if body[:2] != [("  0", "SECTION"), ("  2", "ENTITIES")] or body[-2:] != [("  0", "ENDSEC"), ("  0", "EOF")]:
        problems.append("section frame")
    body = body[2:-2]
    entities = []
    for code, value in body:
        if code == "  0":
            entities.append([value, {}])
        elif not entities:
            problems.append("group outside an entity")
        else:
            if code in entities[-1][1]:
                problems.append("group %s twice in %s" % (code, entities[-1][0]))
            entities[-1][1][code] = value
    layers = {}
    faces = {}
    off_surface = []
    rim = 0.0
    open_layer = None
    sphere_error = 0.0
    surface = None
    index = 0
    for kind, groups in entities:
        layer = groups.get("  8")
        if layer is None or not layer.isdigit() or not 0 <= int(layer) <= 7:
            problems.append("layer of %s" % kind)
        if kind == "POLYLINE":
            if open_layer is not None:
                problems.append("POLYLINE inside a POLYLINE")
            if groups.get(" 66") != "     1" or groups.get(" 70") != "     8":
                problems.append("POLYLINE flags")
            open_layer = layer
            layers[layer] = layers.get(layer, 0) + 1
        elif kind == "VERTEX":
            if open_layer != layer:
                problems.append("VERTEX outside its POLYLINE")
            if groups.get(" 70") != "    32":
                problems.append("VERTEX flag")
            xyz = [groups.get(c, "") for c in (" 10", " 20", " 30")]
            if not all(v == "0.0" or NUMBER.match(v) for v in xyz):
                problems.append("coordinate text %s" % xyz)
            elif layer == "0":
                x, y, z = (float(v) for v in xyz)
                sphere_error = max(sphere_error, abs(z - (50 - math.sqrt(2500 - y * y))))
        elif kind == "3DFACE":
            faces[layer] = faces.get(layer, 0) + 1
            corners = [[groups.get(" %d%d" % (a, k), "") for a in (1, 2, 3)] for k in range(4)]
            if not all(v == "0.0" or NUMBER.match(v) for c in corners for v in c) or groups.get(" 70") != "0":
                problems.append("3DFACE groups")
            else:
                for c in corners:
                    x, y, z = (float(v) for v in c)
                    r = math.hypot(x, y)
                    on_front = abs(z - (50 - math.sqrt(max(2500 - r * r, 0)))) < 1e-9
                    on_back = abs(z - (5 - 50 + math.sqrt(max(2500 - r * r, 0)))) < 1e-9
                    rim = max(rim, r)
                    if not (on_front or on_back):
                        off_surface.append(r)
        elif kind == "SEQEND":
            if open_layer != layer:
                problems.append("SEQEND without its POLYLINE")
            open_layer = None
        else:
            problems.append("entity %s" % kind)
        index += 1
    if open_layer is not None:
        problems.append("POLYLINE without SEQEND")
    print("%s: %d comments, polylines by layer %s, sphere error below 1e-9: %s" % (
        name, len(comments), " ".join("%s:%d" % kv for kv in sorted(layers.items())), sphere_error < 1e-9))
    if faces:
        # Corners off both spheres may only be the outer vertices that carry the smaller
        # surface out to the element's common edge.
        print("  3DFACE by layer %s, corners off the spheres only on the rim: %s" % (
            " ".join("%s:%d" % kv for kv in sorted(faces.items())),
            all(abs(r - rim) < 1e-9 for r in off_surface)))
    for c in comments:
        print("  999 " + c)
    for p in problems:
        print("  problem: " + p)


for name in sys.argv[1:]:
    check(name)
