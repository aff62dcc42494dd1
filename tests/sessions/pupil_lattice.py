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


def _clipped_chord(t, y1, y2):
    """The integral over y1 <= y <= y2 of min(t, sqrt(1 - y^2))."""
    if t <= 0:
        return t * (y2 - y1)

    def area(y):
        return 0.5 * (y * math.sqrt(max(0.0, 1 - y * y)) + math.asin(min(1.0, y)))

    knee = 0.0 if t >= 1 else math.sqrt(1 - t * t)
    flat = min(max(knee, y1), y2)
    return t * (flat - y1) + area(y2) - area(flat)


def cell_share(x, y, divisions):
    """The share of the unit disc the lattice point (x, y) (pupil fractions) stands for, in
    units of its square cell: the disc cut into the lines' bands, the outermost band running
    on to the rim, and each band into the points' cells, a line's end points' running on to
    the rim."""
    h = math.floor(1.0 / (divisions / UNIT) + 0.5) / UNIT
    x, y = abs(x), abs(y)
    end = (x + 2 * h) ** 2 + y * y > 1
    top = (y + 2 * h) ** 2 + h * h > 1
    if not end and not top and (x + h) ** 2 + (y + h) ** 2 <= 1:
        return 1.0
    y1, y2 = y - h, 1.0 if top else min(1.0, y + h)
    outer = 1.0 if end else x + h
    return (_clipped_chord(outer, y1, y2) - _clipped_chord(x - h, y1, y2)) / (4 * h * h)
