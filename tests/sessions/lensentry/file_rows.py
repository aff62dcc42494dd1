"""Prints the rows of a saved lens file that begin with one of the given words (the file
first, then the words), or that it holds none of them."""
import sys

name, words = sys.argv[1], sys.argv[2:]
with open(name, encoding="utf-8", errors="replace") as f:
    rows = [r.rstrip("\r\n") for r in f if r.split()[:1] and r.split()[0] in words]
print(f"{name}: " + (" | ".join(" ".join(r.split()) for r in rows) if rows else "no " + " or ".join(words) + " row"))
