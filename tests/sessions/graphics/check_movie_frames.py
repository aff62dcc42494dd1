#!/usr/bin/env python3
"""Checks the movie files and the bitmap series a session wrote, with its own readers.

Usage: check_movie_frames.py   (in the run folder)

For each movie: its frame count, and whether the file holds exactly that many frames whose
lengths add up to the file's size. For the bitmap series of "lines" (frame i of n draws a
vertical line at x = i / (n + 1)): the frame each bitmap shows, found from the columns that
differ from the background, in the order written.
"""
import glob
import os
import struct

FOLDER = "private/bin/mov"


def movie_summary(path):
    data = open(path, "rb").read()
    count = struct.unpack_from("<i", data, 0)[0]
    at, frames = 4, 0
    while at + 4 <= len(data):
        length = struct.unpack_from("<i", data, at)[0]
        at += 4 + length
        frames += 1
    whole = at == len(data)
    return f"{os.path.basename(path)}: count {count}, {frames} frames, {'fits' if whole else 'does not fit'} the file"


def frame_of_bitmap(path, frames):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 8, f"{path}: {bits} bits per pixel"
    stride = (width + 3) // 4 * 4
    background = data[offset + stride * (height // 2)]
    columns = set()
    for row in range(height // 4, 3 * height // 4):
        line = data[offset + row * stride: offset + row * stride + width]
        columns.update(x for x, v in enumerate(line) if v != background)
    if not columns:
        return "blank"
    x = (min(columns) + max(columns)) / 2 / width
    return str(round(x * (frames + 1)) - 1)


for movie in ("lines", "two", "failed"):
    print(movie_summary(os.path.join(FOLDER, movie + ".mov")))
series = sorted(glob.glob(os.path.join(FOLDER, "lines-*.bmp")))
print("bitmaps:", " ".join(os.path.basename(p)[6:12] for p in series))
print("frames shown:", " ".join(frame_of_bitmap(p, 3) for p in series))
