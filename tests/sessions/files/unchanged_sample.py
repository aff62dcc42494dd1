"""Says, for each sample lens named, whether the public folder the program used still holds
it as the repository ships it, byte for byte."""
import os
import sys

repository = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "public", "len")
with open(os.path.join("config", "Qevdon Research Corporation", "Keru", "KERUx64.ini")) as ini:
    public = next(l.split("=", 1)[1].strip() for l in ini if l.startswith("Public_directory="))
for name in sys.argv[1:]:
    with open(os.path.join(public, "len", name), "rb") as used, open(os.path.join(repository, name), "rb") as shipped:
        print(name + ":", "as shipped" if used.read() == shipped.read() else "CHANGED")
