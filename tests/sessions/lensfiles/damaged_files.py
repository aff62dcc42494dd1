"""Writes damaged lens files into the run folder, as a full disk, a bad copy, a hand edit or
a hostile sender leave them: cut inside a row and at a row's end, fewer surfaces than the
LEN NEW row says, empty, header only, carriage returns only, an unclosed title quote, a
row that ends before its parenthesis closes (the compiler's reason then has no subject), a
one-line file longer than any row, a link to an endless device and a FIFO. One file is
whole but for its header sums."""
import os


def crc16(data, crc=0):
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


rows = ['LEN NEW "three" 0 3', "DES  \"\"", "// SRF 0", "AIR ", "TH   1e+20", "NXT  // SRF 1",
        "GLA N-BK7", "RD   40.0", "TH   4.0", "NXT  // SRF 2", "AIR ", "RD   -40.0", "TH   50.0",
        "NXT  // SRF 3", "AIR ", "END  3"]
whole = "".join(r + "\n" for r in rows)
# The LEN sum covers every row of the lens block, each with the carriage return it is
# written with; the other two blocks are absent.
right = crc16("".join(r + "\r" for r in rows).encode())
header = "// KERU 22.2.0.1 %5d     0     0\n"
files = {
    "cut_in_row.len": header % right + whole[: whole.index("RD   -40.0") + len("RD   -4")],
    "cut_at_line.len": header % right + whole[: whole.index("NXT  // SRF 2")],
    "fewer_surfaces.len": header % 0 + whole.replace('"three" 0 3', '"three" 0 5'),
    "empty.len": "",
    "header_only.len": header % right,
    "cr_only.len": "\r\n\r\n\r\n",
    "open_title.len": header % 0 + whole.replace('"three" 0 3', '"three 0 3'),
    "long_line.len": header % 0 + "LEN NEW \"" + "x" * 300 + "\" 0 3\n",
    "row_ends_early.len": header % 0 + whole.replace("TH   4.0", "TH   (4.0"),
    "edited_sums.len": header % (right ^ 1) + whole,
    "whole.len": header % right + whole,
}
for name, text in files.items():
    with open(name, "w", newline="") as f:
        f.write(text)
os.symlink("/dev/zero", "zero.len")
os.mkfifo("fifo.len")
