#!/usr/bin/env python3
"""Reads metafiles a session wrote, independently of the program's own code.

Usage: check_metafiles.py file...   (in the run folder)

Windows metafiles (with or without the 22-byte placeable header) and enhanced metafiles:
the header fields, the record sizes adding up to the file, the placeable checksum, the
mapping records, the bitmaps of enhanced metafiles, and the polylines. The polylines are compared with the picture of
metafile_export.session worked out by hand (below).
"""
import struct
import sys

PLACEABLE_KEY = 0x9AC6CDD7

# The session draws in window 2 (aspect 0.625: a = 10240, b = 6400 device half-sizes)
# from (0.25, 0.25) to (0.75, 0.75), then in colour 8 to (0.75, 0.25), user window and
# viewport 0..1. A device coordinate is trunc((2a - 1) u + 0.5) across and
# trunc((2b - 1)(1 - v) + 0.5) down; the metafile's picture is A x B = a/2 x b/2 units,
# so a device coordinate d becomes trunc(d A / 2a) = trunc(d / 4).
A_HALF, B_HALF = 10240, 6400
A, B = A_HALF // 2, B_HALF // 2


def hand_point(u, v):
    dx = int((2 * A_HALF - 1) * u + 0.5)
    dy = int((2 * B_HALF - 1) * (1 - v) + 0.5)
    return (dx * A // (2 * A_HALF), dy * B // (2 * B_HALF))


EXPECTED = [
    [hand_point(0.25, 0.25), hand_point(0.75, 0.75)],
    [hand_point(0.75, 0.75), hand_point(0.75, 0.25)],
]


def compare(name, polylines):
    if not polylines:
        return
    if polylines == EXPECTED:
        print(f"{name}: polylines match the hand calculation")
    else:
        print(f"{name}: polylines {polylines} differ from {EXPECTED}")


def check_wmf(name, data):
    problems = []
    offset = 0
    key = struct.unpack_from("<I", data, 0)[0]
    if key == PLACEABLE_KEY:
        words = struct.unpack_from("<11H", data, 0)
        checksum = 0
        for w in words[:10]:
            checksum ^= w
        left, top, right, bottom = struct.unpack_from("<4h", data, 6)
        inch = words[7]
        state = "good" if checksum == words[10] else f"bad ({words[10]:#x} for {checksum:#x})"
        print(f"{name}: placeable, box {left},{top},{right},{bottom}, {inch} per inch, checksum {state}")
        offset = 22
    else:
        print(f"{name}: plain Windows metafile")
    kind, header_words, version, size_words, objects, max_record, members = struct.unpack_from("<HHHIHIH", data, offset)
    if header_words != 9 or version != 0x0300:
        problems.append(f"header words {header_words}, version {version:#x}")
    if offset + 2 * size_words != len(data):
        problems.append(f"size {size_words} words, file {len(data) - offset} bytes")
    pos = offset + 18
    counts = {}
    polylines = []
    largest = 0
    mapping = []
    while pos < len(data):
        size, function = struct.unpack_from("<IH", data, pos)
        if size < 3 or pos + 2 * size > len(data):
            problems.append(f"record at {pos} of {size} words runs past the end")
            break
        largest = max(largest, size)
        params = data[pos + 6:pos + 2 * size]
        counts[function] = counts.get(function, 0) + 1
        if function == 0x0103:
            mapping.append(f"map mode {struct.unpack_from('<h', params)[0]}")
        elif function in (0x020B, 0x020C):
            y, x = struct.unpack_from("<hh", params)
            mapping.append(f"{'origin' if function == 0x020B else 'extent'} ({x}, {y})")
        elif function == 0x0325:
            n = struct.unpack_from("<h", params)[0]
            pts = struct.unpack_from(f"<{2 * n}h", params, 2)
            polylines.append([(pts[2 * i], pts[2 * i + 1]) for i in range(n)])
        pos += 2 * size
        if function == 0:
            break
    if pos != len(data):
        problems.append("bytes after the end record")
    if largest != max_record:
        problems.append(f"largest record {largest} words, header says {max_record}")
    print(f"{name}: {', '.join(mapping)}")
    print(f"{name}: {sum(counts.values())} records, {objects} object slots, "
          f"{counts.get(0x0325, 0)} polylines, {counts.get(0x02FA, 0)} pens, end record {'yes' if 0 in counts else 'no'}")
    print(f"{name}: " + ("valid" if not problems else "; ".join(problems)))
    compare(name, polylines)


def check_emf(name, data):
    problems = []
    kind, header_size = struct.unpack_from("<II", data, 0)
    bounds = struct.unpack_from("<4i", data, 8)
    frame = struct.unpack_from("<4i", data, 24)
    signature, version, total, records, handles, _, n_desc, off_desc, palette = struct.unpack_from("<IIIIHHIII", data, 40)
    if kind != 1 or signature != 0x464D4520:
        problems.append("not an enhanced metafile header")
    if total != len(data):
        problems.append(f"header says {total} bytes, file has {len(data)}")
    description = data[off_desc:off_desc + 2 * n_desc].decode("utf-16-le").split("\0")
    print(f"{name}: enhanced metafile, bounds {bounds}, frame {frame}, description {description[:2]}")
    pos = 0
    count = 0
    polylines = []
    mapping = []
    last = None
    while pos < len(data):
        rtype, size = struct.unpack_from("<II", data, pos)
        if size < 8 or size % 4 or pos + size > len(data):
            problems.append(f"record at {pos} of {size} bytes")
            break
        body = data[pos + 8:pos + size]
        if rtype == 17:
            mapping.append(f"map mode {struct.unpack_from('<i', body)[0]}")
        elif rtype in (9, 10, 11):
            x, y = struct.unpack_from("<ii", body)
            mapping.append({9: "window extent", 10: "origin", 11: "viewport extent"}[rtype] + f" ({x}, {y})")
        elif rtype == 81:
            x, y, _, _, cx, cy = struct.unpack_from("<6i", body, 16)
            off_bmi, _, _, _, _, _, dx, dy = struct.unpack_from("<8I", body, 40)
            width, height, _, bits = struct.unpack_from("<iiHH", body, off_bmi - 8 + 4)
            off_bits = struct.unpack_from("<I", body, 48)[0] - 8
            stride = (width * 3 + 3) // 4 * 4
            counts = {}
            for row in range(height):
                line = body[off_bits + row * stride:off_bits + row * stride + 3 * width]
                for k in range(0, len(line), 3):
                    pixel = (line[k + 2], line[k + 1], line[k])
                    counts[pixel] = counts.get(pixel, 0) + 1
            common = [c for c, _ in sorted(counts.items(), key=lambda kv: -kv[1])[:2]]
            print(f"{name}: bitmap {width}x{height}, {bits} bits, stretched over {dx}x{dy} at ({x}, {y}), "
                  f"main colours {common}")
        elif rtype == 87:
            n = struct.unpack_from("<I", body, 16)[0]
            pts = struct.unpack_from(f"<{2 * n}h", body, 20)
            polylines.append([(pts[2 * i], pts[2 * i + 1]) for i in range(n)])
        count += 1
        last = rtype
        pos += size
    if count != records:
        problems.append(f"{count} records, header says {records}")
    if last != 14:
        problems.append("no end record last")
    print(f"{name}: {', '.join(mapping)}")
    print(f"{name}: {count} records, {handles} handles, {palette} palette entries, {len(polylines)} polylines")
    print(f"{name}: " + ("valid" if not problems else "; ".join(problems)))
    compare(name, polylines)


def main():
    for name in sys.argv[1:]:
        try:
            with open(name, "rb") as f:
                data = f.read()
        except OSError:
            print(f"{name}: missing")
            continue
        if len(data) >= 44 and struct.unpack_from("<I", data, 40)[0] == 0x464D4520:
            check_emf(name, data)
        else:
            check_wmf(name, data)


main()
