"""Prints the optimization rows of a saved lens file: conditions, VAR and OPE blocks."""
import sys

keep = ("OP", "OM", "VAR", "V ", "O ", "END")
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read().replace("\r\n", "\n").replace("\r", "\n")
after_lens = False
for line in text.split("\n"):
    if line.startswith("END "):
        after_lens = True
        continue
    if after_lens and line.startswith(keep):
        print("file: " + line)
