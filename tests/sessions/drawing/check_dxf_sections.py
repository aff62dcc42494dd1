#!/usr/bin/env python3
"""Reads DXF lens drawings with ezdxf, apart from the program's code, and checks that the rays
drawn with a section lie in the section's plane.

Usage: check_dxf_sections.py file...   (in the run folder)

The polylines after a "Surface: n" comment are the lens's profiles (and rims), those after a
"DRR ray command: " comment are rays; ezdxf gives the polylines in the file's order. A plane
is taken through each profile polyline whose points span one (least squares, numpy); points
within 1e-9 of it lie in it. Prints per file the number of distinct profile planes and
their normals, the rays, whether every ray lies in a profile plane, and whether every
profile and every ray lies in the first profile's plane (a section drawn in one plane).
"""
import os
import sys

try:
    import ezdxf
    import numpy as np
except ImportError:
    # The system's interpreter carries ezdxf and numpy when the tests' own does not.
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

TOLERANCE = 1e-9


def roles(name):
    """'profile' or 'ray' for each POLYLINE of the file, in order."""
    with open(name) as f:
        lines = f.read().split("\n")
    out = []
    role = None
    for code, value in zip(lines[0::2], lines[1::2]):
        if code == "999":
            role = "ray" if value.startswith("DRR ray command") else "profile" if value.startswith("Surface") else role
        elif code == "  0" and value == "POLYLINE":
            out.append(role)
    return out


def plane_of(points):
    """(normal, offset) of the plane through the points, or None when they lie on a line."""
    p = np.array(points)
    centre = p.mean(axis=0)
    _, s, vt = np.linalg.svd(p - centre)
    if len(s) < 2 or s[1] < 1e-6 * max(s[0], 1e-300):
        return None
    normal = vt[2]
    normal = normal * (1 if normal[np.argmax(np.abs(normal))] > 0 else -1)
    return normal, float(normal.dot(centre))


def within(points, plane):
    normal, offset = plane
    return all(abs(normal.dot(np.array(v)) - offset) < TOLERANCE for v in points)


def check(name):
    polylines = [[tuple(v.dxf.location) for v in e.vertices]
                 for e in ezdxf.readfile(name).modelspace() if e.dxftype() == "POLYLINE"]
    kinds = roles(name)
    if len(kinds) != len(polylines):
        print("%s: problem: %d polylines read, %d in the text" % (name, len(polylines), len(kinds)))
        return
    profiles = [p for p, k in zip(polylines, kinds) if k == "profile"]
    rays = [p for p, k in zip(polylines, kinds) if k == "ray"]
    planes = []
    for p in profiles:
        plane = plane_of(p)
        if plane and not any(np.allclose(plane[0], q[0], atol=1e-9) and abs(plane[1] - q[1]) < TOLERANCE
                             for q in planes):
            planes.append(plane)
    in_profile_plane = all(any(within(r, q) for q in planes) for r in rays)
    one_plane = bool(planes) and all(within(p, planes[0]) for p in profiles + rays)
    normals = sorted({"(%g %g %g)" % tuple(round(c, 9) + 0.0 for c in q[0]) for q in planes})
    print("%s: %d profile planes, normals %s; %d rays, each in a profile plane: %s; all in one plane: %s" % (
        name, len(planes), " ".join(normals), len(rays), in_profile_plane, one_plane))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        check(name)
