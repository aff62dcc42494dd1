"""Checks a lens file inserted into a lens from its sheet, from the files themselves: the
result's surfaces are the base lens's surfaces with the inserted lens's surfaces (all but
its object and image) placed from the given surface number on, each row of a surface
(glass, radius, thickness) unchanged, and the image surface numbered after them all."""
import sys

def surfaces(name):
    """The rows of each surface between the object and the end, by surface number."""
    with open(name, "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    found, rows = [], None
    for line in lines:
        if line.startswith("NXT"):
            rows = []
            found.append(rows)
        elif line.startswith(("WV ", "WW ", "END")):
            rows = None
        elif rows is not None:
            rows.append(line.strip())
    return found  # surfaces 1 .. image

base, inserted, result, first = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
b, i, r = surfaces(base), surfaces(inserted), surfaces(result)
expected = b[:first - 1] + i[:-1] + b[first - 1:]
print("%s: %d surfaces and the image (%d + %d)" % (result, len(r) - 1, len(b) - 1, len(i) - 1))
for n, (want, got) in enumerate(zip(expected, r), start=1):
    if want != got:
        print("  surface %d: %s, expected %s" % (n, " ".join(got), " ".join(want)))
print("same surfaces as expected" if expected == r else "surfaces differ")
