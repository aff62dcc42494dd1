"""Writes lens files whose rows name what their surface does not have: an asphere
coefficient far beyond any asphere and a gradient coefficient below 0. Each file's rows
before the refused one run into the lens first."""
rows = ['// KERU 22.2.0.1     0     0     0', 'LEN NEW "other" 0 2', "UNI 25.4", "NXT  // SRF 1", "RD   7.5",
        "GLA N-SF6", "TH   2.0"]
for name, row in (("coefficient.len", "AS_ 2147483647 1"), ("gradient.len", "GNZ_ -1 1")):
    before = ["ASP ASR  3"] if name == "coefficient.len" else ["GDT GRD"]
    text = "".join(r + "\n" for r in rows + before + [row, "NXT  // SRF 2", "END  2"])
    with open(name, "w", newline="") as f:
        f.write(text)
