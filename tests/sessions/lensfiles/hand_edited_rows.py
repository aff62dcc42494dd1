"""Writes a saved lens as an editor leaves it (blanks, a tab, a comment and doubled blanks
after rows, indented rows, CRLF line ends, a byte-order mark, two rows joined by ';'), and
the forms that are no lens: a bare keyword row, a stray LEN NEW row, two files joined; and a
lens written by hand without the writer's numbers, with block comments."""
rows = ['// KERU 22.2.0.1     0     0     0', 'LEN NEW "edited" 36.5 3', "// SRF 0", "AIR ", "TH   1e+20",
        "NXT  // SRF 1", "GLA N-BK7", "RD   40.0", "TH   4.0", "NXT  // SRF 2", "AIR ", "RD   -40.0",
        "TH   50.0", "NXT  // SRF 3", "AIR ", "END  3"]


def write(name, lines, end="\n", lead=""):
    with open(name, "w", newline="", encoding="latin-1") as f:
        f.write(lead + "".join(line + end for line in lines))


edited = [rows[0]] + ["  " + r.replace("  ", "    ") + " \t// note " for r in rows[1:]]
edited[6:8] = [edited[6].split("//")[0] + "; " + edited[7]]
write("edited.len", edited, "\r\n", "\xef\xbb\xbf")
write("bare.len", rows[:8] + ["TH"] + rows[8:])
write("stray.len", rows[:9] + ['LEN NEW "stray" 0 2'] + rows[9:])
write("joined.len", rows + rows)
write("plain.len", ["// KERU 22.2.0.1 0 0 0", 'LEN NEW "plain"', "NXT", "RD 30 /* front */", "TH 5", "GLA N-BK7",
                   "NXT /* back */", "RD -30", "TH 40", "NXT", "END"])
