#!/usr/bin/env python3
"""Says what each named file of the run folder is: a FIFO, a link and where it points, a
regular file, or missing. A file the program must leave as it is shows the same kind after
the run."""
import os
import stat
import sys

for name in sys.argv[1:]:
    if os.path.islink(name):
        kind = "link to " + os.readlink(name)
    elif not os.path.lexists(name):
        kind = "missing"
    elif stat.S_ISFIFO(os.stat(name).st_mode):
        kind = "FIFO"
    elif os.path.isfile(name):
        kind = "regular file"
    else:
        kind = "other"
    print(f"{os.path.basename(name)}: {kind}")
