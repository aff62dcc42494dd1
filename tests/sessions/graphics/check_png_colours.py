#!/usr/bin/env python3
"""Prints the most common colour of a PNG picture other than its background (the corner
pixel's), decoding the file independently of the program (8-bit RGB or RGBA, any filter).

Usage: check_png_colours.py file.png...   (in the run folder)
"""
import struct
import sys
import zlib


def pixels(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"depth {depth} colour type {colour}"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    step = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return [tuple(row[x * step:x * step + 3]) for row in rows for x in range(width)]


def size(data):
    """The width and height of a PNG picture."""
    return struct.unpack(">II", data[16:24])


def main(names):
    for name in names:
        with open(name, "rb") as f:
            colours = pixels(f.read())
        background = colours[0]
        counts = {}
        for c in colours:
            if c != background:
                counts[c] = counts.get(c, 0) + 1
        print(f"{name}: background {background}, most common colour {max(counts, key=counts.get)}")


if __name__ == "__main__":
    main(sys.argv[1:])
