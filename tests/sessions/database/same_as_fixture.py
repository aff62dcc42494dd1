"""After a run: whether each file named is byte for byte the fixture of that name beside
this script, or what differs."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
for name in sys.argv[1:]:
    with open(name, "rb") as f, open(os.path.join(HERE, name), "rb") as fixture:
        print(f"{name}: " + ("as the fixture" if f.read() == fixture.read() else "changed"))
