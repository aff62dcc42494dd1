#!/usr/bin/env python3
"""Reads the DXF lens drawing of the sample Cooke triplet scaled to a focal length of 35 with
ezdxf, apart from the program's code, and checks where its rays begin and end.

Usage: check_ray_lengths.py file.dxf plane|image   (in the run folder)

The scaled lens is worked out here: the sample's radii, thicknesses and apertures (the lens
file, by name in ../analysis/traced_pupil.py), N-SK16 and N-F2 from the catalog's Sellmeier
coefficients, the scale factor 35 over the paraxial focal length. Each drawn ray is traced
with Snell's law through the scaled spheres from its first drawn point along its first
segment; every later point must lie where the trace meets the next surface, and the last
one of a ray that passes the lens where the drawing's ray lengths put it:

- plane: the rays start on the plane half the first surface's aperture radius in front of
  it, and end on the plane half the last surface's aperture radius behind it (the image
  lies further away than that);
- image: they start there too and end on the image plane.

A ray that leaves the first surface's clear aperture is drawn to where it meets that
surface and no further. Prints the planes and, per file, the rays and the checks.
"""
import math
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

# The shared readers are imported from their folders without leaving a compiled copy there.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "analysis"))
sys.path.insert(0, HERE)
from check_dxf_sections import roles  # noqa: E402
from traced_pupil import LENSES, index  # noqa: E402

WAVELENGTH = 0.58756
FOCAL_LENGTH = 35.0
TOLERANCE = 1e-6


def scaled_lens():
    """(radii, vertex z, indices after each surface, aperture radii, image z) of the lens."""
    surfaces = LENSES["cooke_triplet"][0]
    indices = [index(g, WAVELENGTH) for _, _, g, _ in surfaces]
    # Paraxial focal length: a ray parallel to the axis at height 1.
    y, u, n = 1.0, 0.0, 1.0
    for (r, t, _, _), n2 in zip(surfaces, indices):
        u = (n * u - y * (n2 - n) / r) / n2
        y += t * u
        n = n2
    factor = FOCAL_LENGTH / (1.0 / -u)
    radii = [r * factor for r, _, _, _ in surfaces]
    vertices = [0.0]
    for _, t, _, _ in surfaces[:-1]:
        vertices.append(vertices[-1] + t * factor)
    # The sample file's aperture radii (checked or not): 7.3 7.3 4.8 - 7.3 7.5.
    apertures = [a * factor for a in (7.3, 7.3, 4.8, 0.0, 7.3, 7.5)]
    image = vertices[-1] + surfaces[-1][1] * factor
    return radii, vertices, indices, apertures, image


def refract(p, d, radius, vertex, n1, n2):
    """The point where the ray meets the sphere and its direction after it."""
    c = np.array([0.0, 0.0, vertex + radius])
    oc = p - c
    b = d.dot(oc)
    root = math.sqrt(b * b - (oc.dot(oc) - radius * radius))
    s = -b - root if radius > 0 else -b + root
    q = p + s * d
    normal = (q - c) / abs(radius)
    cos_i = -normal.dot(d)
    if cos_i < 0:
        normal, cos_i = -normal, -cos_i
    mu = n1 / n2
    k = 1 - mu * mu * (1 - cos_i * cos_i)
    return q, mu * d + (mu * cos_i - math.sqrt(k)) * normal


def check(name, mode):
    radii, vertices, indices, apertures, image = scaled_lens()
    start_z = -apertures[0] / 2
    end_z = image if mode == "image" else vertices[-1] + apertures[-1] / 2
    polylines = [[np.array(v.dxf.location) for v in e.vertices]
                 for e in ezdxf.readfile(name).modelspace() if e.dxftype() == "POLYLINE"]
    rays = [p for p, role in zip(polylines, roles(name)) if role == "ray"]
    starts = all(abs(r[0][2] - start_z) < TOLERANCE for r in rays)
    on_path = True
    passing = clipped = 0
    ends = True
    for ray in rays:
        p, d = ray[0], (ray[1] - ray[0]) / np.linalg.norm(ray[1] - ray[0])
        n = 1.0
        points = []
        for radius, vertex, n2 in zip(radii, vertices, indices):
            p, d = refract(p, d, radius, vertex, n, n2)
            points.append(p)
            n = n2
        points.append(p + (end_z - p[2]) / d[2] * d)
        drawn = ray[1:]
        if len(drawn) == 1:
            # Stopped on the first surface, outside its clear aperture.
            clipped += 1
            q = points[0]
            on_path &= np.linalg.norm(drawn[0] - q) < TOLERANCE and math.hypot(q[0], q[1]) > apertures[0]
            continue
        passing += 1
        on_path &= len(drawn) == len(points) and all(np.linalg.norm(a - b) < TOLERANCE for a, b in zip(drawn, points))
        ends &= abs(drawn[-1][2] - end_z) < TOLERANCE
    print("%s: %d rays, %d through the lens, %d stopped at the first surface; each starts on z = %.4f: %s; "
          "each through the lens ends on z = %.4f: %s; every drawn point on its traced path: %s" % (
              name, len(rays), passing, clipped, start_z, starts, end_z, ends, on_path))


radii, vertices, indices, apertures, image = scaled_lens()
print("scaled lens: last surface at z = %.4f, image at z = %.4f" % (vertices[-1], image))
for i in range(1, len(sys.argv) - 1, 2):
    check(sys.argv[i], sys.argv[i + 1])
