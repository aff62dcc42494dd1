"""Says, for each file named, whether the run left it as the session's fixture beside this
script holds it, byte for byte, and lists what else the run folder holds beside it."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
for name in sys.argv[1:]:
    with open(name, "rb") as run, open(os.path.join(here, name), "rb") as fixture:
        print(name + ":", "unchanged" if run.read() == fixture.read() else "CHANGED")
print("beside them:", " ".join(sorted(n for n in os.listdir(".") if n.startswith("."))) or "nothing hidden")
