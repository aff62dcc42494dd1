"""Prints where each named symbolic link points, or what stands there instead."""
import os
import sys

for name in sys.argv[1:]:
    if os.path.islink(name):
        print(f"{name}: a link to {os.readlink(name)}")
    elif os.path.exists(name):
        print(f"{name}: not a link any more")
    else:
        print(f"{name}: missing")
