"""Writes a lens file whose LEN NEW row fails (words after the title that are no values),
followed by rows of a lens of its own, and a copy of it to compare with after the run."""
rows = ['// KERU 22.2.0.1     0     0     0', 'LEN NEW "damaged" junk words', "// SRF 0", "AIR ", "TH   1e+20",
        "NXT  // SRF 1", "GLA N-BK7", "RD   40.0", "TH   4.0", "NXT  // SRF 2", "AIR ", "RD   -40.0",
        "TH   50.0", "NXT  // SRF 3", "AIR ", "END  3"]
text = "".join(r + "\n" for r in rows)
for name in ("failed_row.len", "failed_row.was"):
    with open(name, "w", newline="") as f:
        f.write(text)
