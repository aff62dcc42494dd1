"""Reads IGES files back: every line 80 columns, the sections in order and numbered from 1,
the Terminate line's counts, every directory pointer landing on its entity's parameter lines,
and the entities by type."""
import sys
from collections import Counter

for name in sys.argv[1:]:
    lines = open(name).read().split("\n")[:-1]
    widths = all(len(l) == 80 for l in lines)
    sections = {}
    order = ""
    for l in lines:
        letter = l[72]
        if not order.endswith(letter):
            order += letter
        sections.setdefault(letter, []).append(l)
    numbered = all(int(l[73:]) == k + 1 for s in sections.values() for k, l in enumerate(s))
    d, p = sections.get("D", []), sections.get("P", [])
    t = sections["T"][0]
    counts = t[:32] == "S%07dG%07dD%07dP%07d" % (len(sections["S"]), len(sections["G"]), len(d), len(p))
    types = Counter()
    pointers = True
    for k in range(0, len(d), 2):
        kind, start, count = int(d[k][0:8]), int(d[k][8:16]), int(d[k + 1][24:32])
        types[kind] += 1
        block = p[start - 1:start - 1 + count]
        pointers &= len(block) == count and all(int(l[64:72]) == k + 1 for l in block)
        pointers &= block[-1][:64].rstrip().endswith(";") and block[0].startswith("%d," % kind)
    print("%s: sections %s, 80 columns: %s, numbered: %s, terminate counts: %s, pointers: %s" %
          (name, order, widths, numbered, counts, pointers))
    print("  entities " + " ".join("%d:%d" % kv for kv in sorted(types.items())))
