"""Prints the glass rows of a saved lens file, and whether a second file holds the same
bytes."""
import sys

with open(sys.argv[1], "rb") as f:
    first = f.read()
with open(sys.argv[2], "rb") as f:
    second = f.read()
for row in first.decode("utf-8", "replace").splitlines():
    if row.startswith(("GLA", "GLF", "WV")):
        print(row)
print("same bytes" if first == second else "the files differ")
