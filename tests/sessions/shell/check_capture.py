"""Reads 16-colour run-length bitmaps as their format defines them and reports each one:
its size, that the header's sizes agree with the file, whether its outermost pixels are
all black (the frame of a client-area capture), and in how many pixel rows inside it black
pixels (text) stand. A capture of a sheet with rows picked adds where the frame around the
pick stands: the row-number buttons it holds, counted from the top, and how far its top and
bottom edges lie from theirs. Other files are shown as text."""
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


def vertical_runs(black, x, least):
    """The runs of black pixels down column x at least `least` long, as (first, last) rows."""
    runs, y = [], 0
    while y < len(black):
        if black[y][x]:
            first = y
            while y < len(black) and black[y][x]:
                y += 1
            if y - first >= least:
                runs.append((first, y - 1))
        y += 1
    return runs


def pick_frame(black):
    """The frame around picked rows, as text, or None: a one-pixel rectangle taller than a
    button (whose edges are 20 pixels), standing one pixel left of the row-number buttons."""
    inner = [row[1:-1] for row in black[1:-1]]
    width = len(inner[0])
    for x in range(width - 1):
        for top, bottom in vertical_runs(inner, x, 21):
            right = next((r for r in range(x + 10, width) if all(inner[y][r] for y in range(top, bottom + 1))
                          and all(inner[top][c] and inner[bottom][c] for c in range(x, r + 1))), None)
            if right is None:
                continue
            # The frame's own top and bottom edges cross the buttons' column: left out.
            column = [[inner[y][x + 1] and y not in (top, bottom)] for y in range(len(inner))]
            buttons = vertical_runs(column, 0, 18)
            held = [k for k, (first, last) in enumerate(buttons, 1) if top < first and last < bottom]
            if not held:
                return f"frame at pixel rows {top}-{bottom} holds no row-number button"
            above, below = buttons[held[0] - 1][0] - top, bottom - buttons[held[-1] - 1][1]
            return (f"frame around row-number buttons {held[0]} to {held[-1]} of {len(buttons)}, "
                    f"{above} pixel(s) above the first, {below} below the last")
    return None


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
    frame = pick_frame([[palette[p] == (0, 0, 0) for p in row] for row in pixels])
    if frame:
        print(f"  {frame}")
