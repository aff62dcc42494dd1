"""Writes lens files a hand, a bad copy or another program leave: 400 surfaces without a
count in the LEN NEW row and with one, rows without a header line, and a copy of the
singlet the session saved whose header sums are zero (a file written by hand) and whose
thickness row fell into the comment of the row before it, so that its lens is no longer the
one its LEN NEW row announces."""
import os
import time

for _ in range(200):
    if os.path.exists("singlet.len") and open("singlet.len").read().endswith("END  3\n"):
        break
    time.sleep(0.05)
rows = "".join("NXT\n" for _ in range(400))
files = {
    "many_uncounted.len": '// KERU 22.2.0.1 0 0 0\nLEN NEW "many"\n' + rows + "END\n",
    "many_counted.len": '// KERU 22.2.0.1 0 0 0\nLEN NEW "many" 0 400\n' + rows + "END\n",
    "no_header.len": 'LEN NEW "bare" 0 2\nNXT\nRD 40.0\nNXT\nEND  2\n',
}
with open("singlet.len") as f:
    lines = f.read().split("\n")
lines[0] = "// KERU 22.2.0.1 0 0 0"
at = lines.index("TH   5.0")
lines[at - 1] += "  // front " + lines.pop(at)
files["lost_row.len"] = "\n".join(lines)
for name, text in files.items():
    with open(name, "w") as f:
        f.write(text)
