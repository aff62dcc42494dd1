"""Leaves in the run folder what saves killed in their middle leave beside the files they
were saving: two of triplet.len's, one of another file's."""
for name in (".triplet.len.keru-save-Ab12Cd", ".triplet.len.keru-save-zz99YY", ".other.len.keru-save-Ab12Cd"):
    with open(name, "w") as f:
        f.write("half of a lens")
import os
print("planted:", " ".join(sorted(n for n in os.listdir(".") if ".keru-save-" in n)))
