"""Compares saved lens files with a reference: a file that is the same lens (its header,
with the three sums, and every row equal) is reported as such; otherwise the rows that
differ are listed. Groups separated by "--" each start with their own reference."""
import difflib
import sys

def rows(name):
    with open(name, "rb") as f:
        return f.read().decode("utf-8", "replace").splitlines()

groups = [[]]
for arg in sys.argv[1:]:
    if arg == "--":
        groups.append([])
    else:
        groups[-1].append(arg)
for group in groups:
    reference = rows(group[0])
    for name in group[1:]:
        other = rows(name)
        if other == reference:
            print(name + ": same lens as " + group[0])
            continue
        print(name + " against " + group[0] + ":")
        for line in difflib.unified_diff(reference, other, lineterm="", n=0):
            if not line.startswith(("---", "+++", "@@")):
                print("  " + line)
