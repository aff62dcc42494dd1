#!/usr/bin/env python3
"""Checks picture files a session wrote, independently of the program's own code.

Usage: check_pictures.py file...   (in the run folder)

  .hgl  every instruction is a two-letter mnemonic with numeric parameters, ended by ";"
        or the next mnemonic (labels end with ETX), every line ends with CR-LF; prints the
        lines, then a summary.
  .bmp  an 8-bit bitmap: header sizes and offsets agree, rows padded to four bytes.
  .rle  the run-length encoded bitmap decodes to the pixels of the .bmp of the same name.
  .png  signature and size.
  .pdf  a complete PDF document and its page count.
"""
import os
import re
import struct
import sys

NUMBER = re.compile(r"^[-+]?(\d+(\.\d*)?|\.\d+)$")


def check_hpgl(name, data):
    problems = []
    if b"\n" in data.replace(b"\r\n", b""):
        problems.append("a line feed without carriage return")
    text = data.decode("ascii")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        problems.append("the file does not end with CR-LF")
    for line in lines:
        print(line.replace("\x03", "<ETX>"))
    body = text.replace("\r\n", "")
    count = 0
    i = 0
    while i < len(body):
        mnemonic = body[i:i + 2]
        if not re.fullmatch(r"[A-Z]{2}", mnemonic):
            problems.append(f"no mnemonic at {body[i:i + 10]!r}")
            break
        i += 2
        count += 1
        if mnemonic == "LB":
            end = body.find("\x03", i)
            if end < 0:
                problems.append("a label without ETX")
                break
            i = end + 1
            if i < len(body) and body[i] == ";":
                i += 1
            continue
        # Parameters run to ";" or to the next mnemonic (the terminator is optional).
        end = i
        while end < len(body) and body[end] not in ";" and not body[end].isalpha():
            end += 1
        parameters = body[i:end]
        if parameters and not all(NUMBER.match(p) for p in parameters.split(",")):
            problems.append(f"{mnemonic} with parameters {parameters!r}")
        i = end + 1 if end < len(body) and body[end] == ";" else end
    verdict = "valid HPGL" if not problems else "INVALID HPGL: " + "; ".join(problems)
    print(f"{name}: {verdict}, {count} instructions, {len(lines)} CR-LF lines")


def bmp_header(data):
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    header, width, height, planes, bits, compression, image = struct.unpack_from("<IiiHHII", data, 14)
    return magic, size, offset, header, width, height, planes, bits, compression, image


def bmp_rows(data):
    _, _, offset, _, width, height, _, _, _, _ = bmp_header(data)
    stride = (width + 3) // 4 * 4
    return [data[offset + r * stride: offset + r * stride + width] for r in range(height)]


def check_bmp(name, data):
    magic, size, offset, header, width, height, planes, bits, compression, image = bmp_header(data)
    problems = []
    if magic != b"BM":
        problems.append("no BM signature")
    if size != len(data) or size != 1078 + image or offset != 1078 or header != 40:
        problems.append(f"sizes {size}, {offset}, {image} for {len(data)} bytes")
    if planes != 1 or bits != 8 or compression != 0:
        problems.append(f"planes {planes}, {bits} bits, compression {compression}")
    if image != (width + 3) // 4 * 4 * height:
        problems.append(f"image size {image} for rows of {width}")
    colours = len(set(b"".join(bmp_rows(data))))
    verdict = "valid BMP" if not problems else "INVALID BMP: " + "; ".join(problems)
    print(f"{name}: {verdict}, {width}x{height}, {bits} bits, 1078 + {image} bytes, {colours} colours")


def decode_rle8(data, offset, width, height):
    rows = [bytearray() for _ in range(height)]
    row, i = 0, offset
    while i + 1 < len(data):
        count, value = data[i], data[i + 1]
        i += 2
        if count > 0:
            rows[row] += bytes([value]) * count
        elif value == 0:
            row += 1
        elif value == 1:
            return [bytes(r) for r in rows]
        elif value == 2:
            raise ValueError("delta records are not written")
        else:
            rows[row] += data[i:i + value]
            i += value + (value & 1)
    raise ValueError("no end of bitmap")


def check_rle(name, data):
    magic, size, offset, header, width, height, planes, bits, compression, image = bmp_header(data)
    problems = []
    if magic != b"BM" or size != len(data) or size != 1078 + image or compression != 1 or bits != 8:
        problems.append(f"header {magic!r} {size} {image} {compression} {bits}")
    try:
        rows = decode_rle8(data, offset, width, height)
        if any(len(r) != width for r in rows):
            problems.append("rows of the wrong length")
        twin = os.path.splitext(name)[0] + ".bmp"
        if os.path.exists(twin):
            with open(twin, "rb") as f:
                if bmp_rows(f.read()) != rows:
                    problems.append(f"pixels differ from {twin}")
                else:
                    print(f"{name}: decodes to the pixels of {twin}")
    except (ValueError, IndexError) as e:
        problems.append(str(e))
    verdict = "valid RLE8" if not problems else "INVALID RLE8: " + "; ".join(problems)
    print(f"{name}: {verdict}, {width}x{height}, 1078 + {image} bytes")


def check_png(name, data):
    ok = data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    width, height = struct.unpack_from(">II", data, 16) if ok else (0, 0)
    print(f"{name}: {'valid PNG' if ok else 'INVALID PNG'}, {width}x{height}")


def check_pdf(name, data):
    ok = data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF")
    pages = len(re.findall(rb"/Type\s*/Page\b", data))
    print(f"{name}: {'valid PDF' if ok else 'INVALID PDF'}, {pages} page(s)")


CHECKS = {".hgl": check_hpgl, ".bmp": check_bmp, ".rle": check_rle, ".png": check_png, ".pdf": check_pdf}


def main():
    for name in sys.argv[1:]:
        if not os.path.exists(name):
            print(f"{name}: missing")
            continue
        with open(name, "rb") as f:
            data = f.read()
        check = CHECKS.get(os.path.splitext(name)[1].lower(), check_hpgl)
        check(name, data)


if __name__ == "__main__":
    main()
