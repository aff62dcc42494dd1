# The surfaces first..last of a lens file scaled by a factor, worked from the source lens
# file alone: every radius in the range times the factor, every thickness in the range but
# the last's times the factor, everything else as it was. Compares the saved lens with that
# and prints one line per surface, or what differs.
import sys


def surfaces(path):
    rows, n = {}, 0
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "NXT":
            n += 1
        elif words[0] in ("RD", "TH"):
            rows.setdefault(n, {})[words[0]] = float(words[1])
    return rows


source, saved, first, last, factor = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
expected = surfaces(source)
for s, row in expected.items():
    if first <= s <= last:
        if "RD" in row:
            row["RD"] *= factor
        if s < last and "TH" in row:
            row["TH"] *= factor
got = surfaces(saved)
for s in sorted(expected):
    for key in ("RD", "TH"):
        want = expected[s].get(key)
        have = got.get(s, {}).get(key)
        if want is not None and (have is None or abs(have - want) > 1e-9 * max(1.0, abs(want))):
            print(f"surface {s} {key}: saved {have}, expected {want}")
    print(f"surface {s}: " + " ".join(f"{k} {expected[s][k]:g}" for k in ("RD", "TH") if k in expected[s]))
