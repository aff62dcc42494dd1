"""Reads 16-colour run-length bitmaps as their format defines them and reports each one:
its size, that the header's sizes agree with the file, whether its outermost pixels are
all black (the frame of a client-area capture), and in how many pixel rows inside it black
pixels (text) stand. Other files are shown as text."""
import struct
import sys

PALETTE_BYTES = 16 * 4


def decode_rle4(data, width, height):
    pixels = [[None] * width for _ in range(height)]
    x, y, i = 0, height - 1, 0
    while i + 1 < len(data):
        count, value = data[i], data[i + 1]
        i += 2
        if count > 0:
            for k in range(count):
                pixels[y][x] = value >> 4 if k % 2 == 0 else value & 15
                x += 1
        elif value == 0:
            x, y = 0, y - 1
        elif value == 1:
            return pixels
        elif value == 2:
            x, y = x + data[i], y - data[i + 1]
            i += 2
        else:  # absolute run of `value` pixels, padded to a word
            for k in range(value):
                byte = data[i + k // 2]
                pixels[y][x] = byte >> 4 if k % 2 == 0 else byte & 15
                x += 1
            i += ((value + 1) // 2 + 1) // 2 * 2
    raise SystemExit("no end-of-bitmap mark")


for name in sys.argv[1:]:
    try:
        f = open(name, "rb")
    except FileNotFoundError:
        print(f"{name}: missing")
        continue
    with f:
        data = f.read()
    if data[:2] != b"BM":
        print(f"{name}| {data.decode().strip()}")
        continue
    size, _, offset = struct.unpack_from("<IIi", data, 2)
    header, width, height, planes, bits, compression, image = struct.unpack_from("<IiiHHII", data, 14)
    checks = [size == len(data), offset == 14 + header + PALETTE_BYTES, image == len(data) - offset,
              header == 40, planes == 1, bits == 4, compression == 2]
    palette = [struct.unpack_from("<BBB", data, 14 + header + 4 * k)[::-1] for k in range(16)]
    pixels = decode_rle4(data[offset:], width, height)
    filled = all(p is not None for row in pixels for p in row)
    edge = pixels[0] + pixels[-1] + [row[0] for row in pixels] + [row[-1] for row in pixels]
    black = all(palette[p] == (0, 0, 0) for p in edge)
    inside = {palette[p] for row in pixels[1:-1] for p in row[1:-1]}
    # Text shows as black pixels: the pixel rows inside the frame that hold some.
    inked = sum(1 for row in pixels[1:-1] if any(palette[p] == (0, 0, 0) for p in row[1:-1]))
    print(f"{name}: {width}x{height}, header {'consistent' if all(checks) else 'WRONG'}, "
          f"{'every pixel set' if filled else 'PIXELS MISSING'}, edge {'black' if black else 'not black'}, "
          f"{'white inside' if (255, 255, 255) in inside else 'no white inside'}, black in {inked} rows")
