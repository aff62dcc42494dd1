#!/usr/bin/env python3
"""Reads DXF lens drawings with ezdxf, apart from the program's code, as a CAD program that
checks its input would: ezdxf's audit finds no error and fixes nothing, every layer an entity
is drawn on is declared in the file's layer table, and every curved surface's profile is
drawn finely enough to be looked at under any zoom.

Usage: check_dxf_layers.py points file...   (in the run folder)

points is the drawing conditions' points per profile: the longest polyline after each
"Surface: n" comment (a half-profile from the vertex to the rim) of a curved surface has at
least points + 1 vertices. A surface is curved when the vertices of that polyline do not lie
on one straight line. Prints per file the audit's counts, the layers used and not declared,
and the surfaces drawn with fewer vertices.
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


def surface_of_polylines(name):
    """The surface number of each POLYLINE of the file, in order (None for a ray's)."""
    with open(name) as f:
        lines = f.read().split("\n")
    out, surface = [], None
    for code, value in zip(lines[0::2], lines[1::2]):
        if code == "999":
            surface = int(value.split(":")[1]) if value.startswith("Surface:") else None \
                if value.startswith("DRR") else surface
        elif code == "  0" and value == "POLYLINE":
            out.append(surface)
    return out


def curved(points):
    """Whether the points leave the straight line through the first and the last."""
    p = np.array(points)
    if len(p) < 3:
        return False
    d = p[-1] - p[0]
    length = np.linalg.norm(d)
    if length == 0:
        return False
    off = np.linalg.norm(np.cross(p - p[0], d / length), axis=1)
    return off.max() > 1e-6 * length


def main():
    least = int(sys.argv[1]) + 1
    for name in sys.argv[2:]:
        doc = ezdxf.readfile(name)
        audit = doc.audit()
        declared = {layer.dxf.name for layer in doc.layers}
        polylines = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
        used = sorted({e.dxf.layer for e in doc.modelspace()})
        longest = {}
        for surface, line in zip(surface_of_polylines(name), polylines):
            points = [tuple(v) for v in line.points()]
            if surface is not None and len(points) > len(longest.get(surface, [])):
                longest[surface] = points
        coarse = [f"{s} ({len(p)})" for s, p in sorted(longest.items()) if curved(p) and len(p) < least]
        print(f"{name}: audit {len(audit.errors)} errors, {len(audit.fixes)} fixes; layers used {' '.join(used)}; "
              f"not declared: {' '.join(l for l in used if l not in declared) or 'none'}; "
              f"curved surfaces with fewer than {least} vertices: {', '.join(coarse) or 'none'}")


if __name__ == "__main__":
    main()
