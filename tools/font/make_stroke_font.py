#!/usr/bin/env python3
"""Builds the program's stroke font file from the public-domain Hershey fonts.

The file holds two glyph sets (see docs/stroke-font.md for the layout):

* word glyphs, one per character code 0..127, as 16-bit words: bit 15 pen down,
  bits 8..14 the abscissa (0..127), bits 0..7 the y (0..255); the height above the
  baseline is 68 - y. A character cell is 40 units wide; letters are centred on
  abscissa 22, capitals are 42 units high. Codes 0..26 hold the marker symbols and the
  special signs that texts reach with "@" + digit or "@" + small letter.
* symbol glyphs "@A".."@Z" as byte pairs in units of 4 glyph units whose origin lies
  52 units above the baseline.

Usage: make_stroke_font.py --hershey DIR --build N OUTPUT
"""

import argparse
import math
import os
import struct
import sys

TAG = b"amgf_03"
GLYPH_COUNT = 128
CELL_CENTRE = 22          # abscissa of a character's middle in its cell
MARKER_HEIGHT = 22        # markers are centred on (22, 22): the anchor the marker routine uses
MARKER_RADIUS = 10
BASELINE_Y = 68           # word y of the baseline
COMMAND_X = 46            # a pen-down second entry at this abscissa is a command
SYMBOL_COMMAND_X = 63

# Hershey "Roman simplex" has capitals from y = -12 to the baseline at y = 9; scaled so
# that capitals are 42 units high and the widest letters fit the 40-unit cell.
HERSHEY_BASELINE = 9
SCALE_Y = 2.0
SCALE_X = 1.7
HERSHEY_MU = 638          # the Greek small mu of the Hershey "Greek simplex" set
# The capital S as (x, height) in the word-glyph cell, drawn from its upper end.
SMALL_TEXT_S = [(34, 35), (27, 42), (17, 42), (10, 35), (10, 30), (14, 25), (30, 17), (34, 12), (34, 7), (27, 0),
                (17, 0), (10, 7)]


def round_half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


# ---------------------------------------------------------------------------------------
# Hershey input

def read_jhf(path):
    """Returns the glyphs of a .jhf file in file order as (number, strokes) with each
    stroke a list of (x, y) in Hershey units (y down, 0 at the glyph's centre)."""
    glyphs = []
    with open(path, encoding="latin-1") as f:
        pending = ""
        for raw in f:
            line = pending + raw.rstrip("\r\n")
            count = int(line[5:8])
            if len(line) < 8 + 2 * count:  # a glyph continued on the next line
                pending = line
                continue
            pending = ""
            number = int(line[0:5])
            data = line[10:8 + 2 * count]
            strokes, stroke = [], []
            for i in range(0, len(data), 2):
                pair = data[i:i + 2]
                if pair == " R":
                    if stroke:
                        strokes.append(stroke)
                    stroke = []
                else:
                    stroke.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
            if stroke:
                strokes.append(stroke)
            glyphs.append((number, strokes))
    return glyphs


def text_glyph(strokes):
    """Hershey strokes scaled into the word-glyph cell: list of strokes of (x, height)."""
    out = []
    for stroke in strokes:
        pts = []
        for x, y in stroke:
            p = (CELL_CENTRE + round_half_away(SCALE_X * x), round_half_away(SCALE_Y * (HERSHEY_BASELINE - y)))
            if not pts or pts[-1] != p:
                pts.append(p)
        if len(pts) == 1:  # a dot: keep it visible as a short stroke
            pts.append((pts[0][0] + 1, pts[0][1]))
        out.append(pts)
    return out


# ---------------------------------------------------------------------------------------
# Drawn signs. A stroke is a list of (x, height) points; a filled stroke starts with the
# token FILL after its first point, a circle is ("circle", centre, radius).

FILL = "fill"


def polygon(cx, cy, r, n, start_deg):
    pts = []
    for k in range(n):
        a = math.radians(start_deg + 360.0 * k / n)
        pts.append((cx + round_half_away(r * math.cos(a)), cy + round_half_away(r * math.sin(a))))
    return pts + [pts[0]]


def closed(pts):
    return pts + [pts[0]]


def filled(pts):
    return [pts[0], FILL] + pts[1:]


def circle(cx, cy, r):
    return ("circle", (cx, cy), r)


def marker_shapes():
    cx, cy, r = CELL_CENTRE, MARKER_HEIGHT, MARKER_RADIUS
    d = round_half_away(r * 0.75)
    square = closed([(cx - d, cy - d), (cx + d, cy - d), (cx + d, cy + d), (cx - d, cy + d)])
    triangle = polygon(cx, cy, r, 3, 90)
    down_triangle = polygon(cx, cy, r, 3, -90)
    diamond = closed([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)])
    plus = [[(cx - r, cy), (cx + r, cy)], [(cx, cy - r), (cx, cy + r)]]
    cross = [[(cx - d, cy - d), (cx + d, cy + d)], [(cx - d, cy + d), (cx + d, cy - d)]]
    star = plus + cross
    return {
        0: [filled(polygon(cx, cy, 2, 8, 0))],       # point
        1: [square],
        2: [circle(cx, cy, r)],
        3: [triangle],
        4: [diamond],
        5: plus,
        6: cross,
        7: star,
        8: [filled(square)],
        9: [filled(polygon(cx, cy, r, 16, 0))],
        10: [filled(triangle)],
        11: [filled(diamond)],
        12: [down_triangle],
        13: [square] + cross,
        14: [circle(cx, cy, r)] + plus,
        15: [closed([(cx - d, cy + d), (cx + d, cy + d), (cx - d, cy - d), (cx + d, cy - d)])],  # hourglass
        18: [filled(polygon(cx, cy, 4, 8, 0))],      # small dot
        19: [[(cx - 8, cy - 8), (cx + 8, cy + 8)]],   # section hatching mark
        23: [filled(down_triangle)],
        24: [filled(polygon(cx, cy, r, 3, 180))],     # pointing left
        25: [filled(polygon(cx, cy, r, 3, 0))],       # pointing right
        26: [[(cx, cy - r), (cx, cy + r)]],           # tick
    }


def letter_signs(mu, degree):
    cx = CELL_CENTRE
    return {
        16: [circle(cx, 18, 14), [(cx - 14, -2), (cx + 14, 38)]],            # diameter
        17: degree,
        20: [[(cx - 14, 26), (cx + 14, 26)], [(cx, 40), (cx, 12)], [(cx - 14, 2), (cx + 14, 2)]],  # plus-minus
        21: [circle(cx, 18, 14), filled(polygon(cx, 18, 4, 8, 0))],          # coating mark
        22: mu,                                                              # micro
    }


# ---------------------------------------------------------------------------------------
# Symbol glyphs "@A".."@Z", in symbol units (4 glyph units; height = 4 * (13 + y)).
# A group is (anchors, strokes); anchors are (x, y, right_aligned).

def arrow(tip_x, tip_y, dx, dy):
    """Filled arrow head with its tip at (tip_x, tip_y) pointing along (dx, dy)."""
    bx, by = tip_x - 6 * dx, tip_y - 6 * dy
    px, py = -dy, dx
    return filled([(tip_x, tip_y), (bx + px, by + py), (bx - px, by - py), (tip_x, tip_y)])


def dash_dot_axis(half):
    strokes, x = [], -half
    while x < half:
        end = min(x + 10, half)
        strokes.append([(x, -13), (end, -13)])
        if end + 3 < half:
            strokes.append([(end + 2, -13), (end + 3, -13)])
        x = end + 5
    return strokes


def datum_box():
    return [closed([(1, -15), (10, -15), (10, -1), (1, -1)])]


def symbol_groups():
    g = {}
    g["A"] = ([(0, -25, False), (0, -37, False)],                                # texture mark
              [[(-7, -8), (-4, -16), (0, 0), (28, 0)]])
    g["B"] = ([], datum_box())                                                   # framed cell
    g["C"] = ([], datum_box() + [filled([(5, -15), (4, -19), (7, -19), (5, -15)])])   # datum, edge
    g["D"] = ([], datum_box() + [filled([(1, -8), (-3, -6), (-3, -10), (1, -8)])])    # datum, right surface
    g["E"] = ([], datum_box() + [filled([(10, -8), (14, -6), (14, -10), (10, -8)])])  # datum, left surface
    g["F"] = ([(11, -13, False)], [[(0, -16), (10, -16)]])                       # coating leader
    g["G"] = ([], [arrow(0, -13, -1, 0)])                                        # dimension end, pointing left
    g["H"] = ([], [arrow(0, -13, 1, 0)])                                         # dimension end, pointing right
    g["I"] = ([], [arrow(0, -13, 0, 1)])                                         # dimension end, pointing up
    g["J"] = ([], [arrow(0, -13, 0, -1)])                                        # dimension end, pointing down
    g["K"] = ([], [circle(3, -8, 2), circle(7, -8, 2)])                          # infinity
    for letter, half in (("L", 30), ("M", 40), ("N", 50), ("O", 60)):            # centre lines
        g[letter] = ([], dash_dot_axis(half))
    g["P"] = ([], [[(-20, -13), (0, -13)], arrow(0, -13, 1, 0)])                 # leader arrows
    g["Q"] = ([], [[(20, -13), (0, -13)], arrow(0, -13, -1, 0)])
    g["R"] = ([], [[(0, -33), (0, -13)], arrow(0, -13, 0, 1)])
    g["S"] = ([], [[(0, 7), (0, -13)], arrow(0, -13, 0, -1)])
    g["T"] = ([], [[(1, -16), (10, -16)]])                                       # underline of a cell
    g["U"] = ([], [[(1, 0), (10, 0)]])                                           # overline of a cell
    g["V"] = ([], [[(0, -18), (0, -8)]])                                         # vertical tick
    g["W"] = ([], [[(-6, -13), (6, -13)], [(0, -19), (0, -7)]])                  # centre cross
    g["X"] = ([], [[(-4, -17), (4, -9)], [(-4, -9), (4, -17)]])
    g["Y"] = ([], [circle(0, -13, 3)])
    g["Z"] = ([(12, -13, False), (-2, -13, True)], [closed([(-1, -16), (11, -16), (11, -2), (-1, -2)])])
    return g


# ---------------------------------------------------------------------------------------
# Encoding

def word(pen_down, x, y):
    if not (0 <= x <= 127 and 0 <= y <= 255):
        raise ValueError(f"glyph point ({x}, {y}) outside the word range")
    return (0x8000 if pen_down else 0) | (x << 8) | y


def encode_word_glyph(strokes):
    words = []
    for stroke in strokes:
        if isinstance(stroke, tuple):  # circle
            _, (cx, h), r = stroke
            words += [word(False, cx, BASELINE_Y - h), word(True, COMMAND_X, r)]
            continue
        first = True
        for k, p in enumerate(stroke):
            if p == FILL:
                words.append(word(True, COMMAND_X, 0))
                continue
            x, h = p
            if k == 1 and x == COMMAND_X:
                raise ValueError("a stroke's second point may not lie on the command abscissa")
            w = word(not first, x, BASELINE_Y - h)
            if first and w == 0:
                raise ValueError("a pen-up point at (0, 68) would end the glyph")
            words.append(w)
            first = False
    return words + [0]


def symbol_pair(pen_down, x, y, flag=False):
    if abs(x) > 63 or abs(y) > 63:
        raise ValueError(f"symbol point ({x}, {y}) outside the byte range")
    b1 = (0x80 if pen_down else 0) | (0x40 if x < 0 else 0) | abs(x)
    # y = 0 is written as "+0" so that it never reads as the end of the group.
    b2 = (0x80 if flag else 0) | (0x40 if y >= 0 else 0) | abs(y)
    return [b1, b2]


def encode_symbol(anchors, strokes):
    out = []
    for x, y, right in anchors:
        out += symbol_pair(False, x, y, right)
    for stroke in strokes:
        if isinstance(stroke, tuple):
            _, (cx, cy), r = stroke
            # circle: radius 4 * |y|, written with y negative so it is not a fill command
            out += symbol_pair(False, cx, cy) + [0x80 | SYMBOL_COMMAND_X, r]
            continue
        first = True
        for k, p in enumerate(stroke):
            if p == FILL:
                out += [0x80 | SYMBOL_COMMAND_X, 0x40]
                continue
            if k == 1 and abs(p[0]) == SYMBOL_COMMAND_X:
                raise ValueError("a symbol stroke's second point may not lie on the command abscissa")
            out += symbol_pair(not first, p[0], p[1])
            first = False
    return out + [0, 0]


def build_font(hershey_dir):
    roman = read_jhf(os.path.join(hershey_dir, "rowmans.jhf"))
    # 95 printable characters from the space on, then the degree sign
    if len(roman) != 96:
        raise ValueError("rowmans.jhf does not hold the printable characters and the degree sign")
    greek = {n: s for n, s in read_jhf(os.path.join(hershey_dir, "greeks.jhf"))}
    if HERSHEY_MU not in greek:
        raise ValueError("greeks.jhf has no small mu")

    glyphs = [[] for _ in range(GLYPH_COUNT)]
    for code, (_, strokes) in enumerate(roman[:95], start=32):
        glyphs[code] = text_glyph(strokes)
    # The Hershey S has its upper end and its upper-left turn within a pixel of its top at
    # text eight pixels high: on the pixel grid it becomes a flat top meeting the left side
    # in a square corner, and reads as a 5. This S cuts its four turns 7 units deep each
    # way, so that at that size each turn keeps a pixel of its own below or above the bar.
    glyphs[ord("S")] = [SMALL_TEXT_S]
    # The Hershey set draws an up arrow for the circumflex; program texts mean the caret.
    glyphs[ord("^")] = [[(CELL_CENTRE - 10, 28), (CELL_CENTRE, 42), (CELL_CENTRE + 10, 28)]]
    for code, strokes in marker_shapes().items():
        glyphs[code] = strokes
    for code, strokes in letter_signs(text_glyph(greek[HERSHEY_MU]), text_glyph(roman[95][1])).items():
        glyphs[code] = strokes

    words = []
    for strokes in glyphs:
        words += encode_word_glyph(strokes)
    symbols = []
    groups = symbol_groups()
    for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        symbols += encode_symbol(*groups[letter])
    if len(words) > 0xFFFF or len(symbols) > 0xFFFF:
        raise ValueError("font larger than its 16-bit counts")
    return words, bytes(symbols)


def font_file_bytes(words, symbols, build):
    out = bytearray(TAG.ljust(8, b"\0"))
    out += struct.pack("<i", build)
    out += struct.pack(">H", len(words))
    # The words are read back as they lie, in the byte order of the machines the program
    # runs on: little-endian.
    out += struct.pack("<%dH" % len(words), *words)
    out += struct.pack(">H", len(symbols))
    out += symbols
    return bytes(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hershey", default="/usr/share/hershey-fonts")
    parser.add_argument("--build", type=int, required=True)
    parser.add_argument("output")
    args = parser.parse_args(argv)
    try:
        words, symbols = build_font(args.hershey)
    except (OSError, ValueError) as e:
        print(f"make_stroke_font: {e}", file=sys.stderr)
        return 1
    data = font_file_bytes(words, symbols, args.build)
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
