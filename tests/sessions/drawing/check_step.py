"""Reads STEP files back: the exchange structure's frame, records numbered from 1 in order
and referring only to earlier ones, and the solids with their faces by kind."""
import re
import sys
from collections import Counter

for name in sys.argv[1:]:
    text = open(name).read()
    head = text.startswith("ISO-10303-21;\nHEADER;\n") and text.endswith("ENDSEC;\nEND-ISO-10303-21;\n")
    records = re.findall(r"^#(\d+)=(.*);$", text, re.M)
    ordered = all(int(n) == k + 1 for k, (n, _) in enumerate(records))
    backward = all(int(r) < int(n) for n, body in records for r in re.findall(r"#(\d+)", body))
    kinds = Counter(re.match(r"\(?\s*([A-Z_0-9]+)", body).group(1) for _, body in records)
    solids = re.findall(r"MANIFOLD_SOLID_BREP\('([^']*)'", text)
    print("%s: frame %s, %d records in order: %s, references backward: %s" % (name, head, len(records), ordered, backward))
    print("  solids %s, faces %d, planes %d, spheres %d, cylinders %d" % (
        solids, kinds["ADVANCED_FACE"], kinds["PLANE"], kinds["SPHERICAL_SURFACE"], kinds["CYLINDRICAL_SURFACE"]))
