"""The pupil lattice the spot diagrams trace, for the checks that trace its rays apart from
the program: lines and points at the odd multiples of the half step N = round(16200 / d)
lattice units (1/16200 of the pupil radius) for d divisions, out to the rim, as many on
each side of the axis."""
import math

UNIT = 16200


def lattice_lines(divisions):
    """N, and the places of the lines in lattice units, from the farthest below the axis."""
    half = math.floor(1.0 / (divisions / UNIT) + 0.5)
    lines = (UNIT - half) // (2 * half)
    return half, [(2 * k + 1) * half for k in range(-lines - 1, lines + 1)]


def lattice_points(divisions):
    """The lattice points inside the unit circle as fractions of the pupil radius, row by row."""
    coords = [place / UNIT for place in lattice_lines(divisions)[1]]
    return [(x, y) for y in coords for x in coords if x * x + y * y <= 1.0]
