#!/usr/bin/env python3
"""Reads the telescope samples' DXF drawings with ezdxf, apart from the program's code.

Usage: check_telescope_dxf.py newtonian.dxf ritchey_chretien.dxf   (in the run folder)

Each drawing is the elevation section: every vertex has x = 0. A ray is a polyline on a
layer above 1 (the surfaces take layers 0 and 1); one that reaches the image ends there.
Newtonian (paraboloid R -2000 at z 0, flat diagonal 850 in front of it tilted 45 degrees
about x, focus 150 to the side): the rays that reach the image turn on the diagonal's plane
y + z + 850 = 0 and end on the image plane y = 150; the axial fan meets at z = -850 and the
0.5 degree chief ray (the fan's ray that starts nearest the axis) 1000 tan 0.5 = 8.727
along the image plane from it. Ritchey-Chretien (primary at z 0 with a hole of radius 47,
secondary 477.273 in front of it, the image 727.271 behind that, at z 249.998): the
primary's profile starts at the hole's rim, and the rays that reach the image cross the
primary's vertex plane inside the hole, the axial fan meeting on the axis.
"""
import math
import sys

import ezdxf


def polylines(name):
    out = []
    for e in ezdxf.readfile(name).modelspace():
        if e.dxftype() == "POLYLINE":
            out.append((int(e.dxf.layer), [tuple(v.dxf.location) for v in e.vertices]))
    return out


def ends(rays, axial_layer):
    return [p[-1] for layer, p in rays if layer == axial_layer]


def newtonian(name):
    lines = polylines(name)
    in_plane = all(abs(v[0]) < 1e-9 for _, p in lines for v in p)
    rays = [(layer, p) for layer, p in lines if layer > 1 and len(p) == 4]
    at_image = [(layer, p) for layer, p in rays if abs(p[-1][1] - 150) < 1e-6]
    folds = all(abs(p[2][1] + p[2][2] + 850) < 1e-6 for _, p in at_image)
    print("%s: all in the y-z plane: %s; %d rays reach y = 150, each folded on the diagonal: %s" % (
        name, in_plane, len(at_image), folds))
    if not at_image:
        return
    layers = sorted({layer for layer, _ in at_image})
    axial = [v[2] for v in ends(at_image, layers[0])]
    chief = min((p for layer, p in at_image if layer == layers[-1]), key=lambda p: abs(p[0][1]))
    print("  axial fan meets at z = %.3f (spread %.4f), the 0.5 degree chief ray %.3f beyond it" % (
        sum(axial) / len(axial), max(axial) - min(axial), abs(chief[-1][2] - sum(axial) / len(axial))))
    # The diagonal (layer 1) is drawn along its plane about its centre (0, 0, -850); the rim
    # ray of the field's edge folds 22.6 from that centre along it.
    reach = max(math.hypot(v[1], v[2] + 850) for layer, p in lines if layer == 1 for v in p)
    folds_at = [math.hypot(p[2][1], p[2][2] + 850) for _, p in at_image]
    print("  every ray folds on the drawn diagonal: %s (at most %.1f from its centre)" % (
        all(d <= reach for d in folds_at), max(folds_at)))
    # The listing gives the diagonal the aperture the drawing draws it with (its profile, in
    # its plane; the hatching's ticks stand off it).
    profile = max(math.hypot(v[1], v[2] + 850) for layer, p in lines if layer == 1 for v in p
                  if abs(v[1] + v[2] + 850) < 1e-6)
    print("  the diagonal is drawn %.6f to either side of its centre" % profile)


def ritchey_chretien(name):
    lines = polylines(name)
    in_plane = all(abs(v[0]) < 1e-9 for _, p in lines for v in p)
    hole = min(abs(v[1]) for layer, p in lines if layer == 0 for v in p)
    rays = [(layer, p) for layer, p in lines if layer > 1]
    at_image = [(layer, p) for layer, p in rays if abs(p[-1][2] - 249.998) < 1e-6]
    crossings = []
    for _, p in at_image:
        (_, y0, z0), (_, y1, z1) = p[-2], p[-1]
        crossings.append(abs(y0 + (y1 - y0) * (0 - z0) / (z1 - z0)))
    print("%s: all in the y-z plane: %s; the primary's profile starts at radius %.3f" % (name, in_plane, hole))
    print("  %d rays reach z = 249.998, crossing the primary's plane inside the hole: %s (at most %.1f)" % (
        len(at_image), all(c < 47 for c in crossings), max(crossings, default=0)))
    if not at_image:
        return
    axial = [v[1] for v in ends(at_image, min(layer for layer, _ in at_image))]
    print("  axial fan meets on the axis within 1e-4: %s" % all(abs(y) < 1e-4 for y in axial))

newtonian(sys.argv[1])
ritchey_chretien(sys.argv[2])
