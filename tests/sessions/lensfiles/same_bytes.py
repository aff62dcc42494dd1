"""Says whether two saved lens files are the same byte for byte, and lists the lines that
differ if not."""
import difflib
import sys

with open(sys.argv[1], "rb") as f:
    first = f.read()
with open(sys.argv[2], "rb") as f:
    second = f.read()
rows = first.decode("utf-8", "replace").splitlines()
print("element rows:", "ELMTTL" in {r[:6] for r in rows} and "ELMDF1" in {r[:6] for r in rows})
print("blocks:", ", ".join(r for r in rows if r in ("VAR NEW", "OPE NEW")))
if first == second:
    print("same bytes")
else:
    a = first.decode("utf-8", "replace").splitlines()
    b = second.decode("utf-8", "replace").splitlines()
    for line in difflib.unified_diff(a, b, lineterm="", n=0):
        print(line)
