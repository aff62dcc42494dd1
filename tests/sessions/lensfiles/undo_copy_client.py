#!/usr/bin/env python3
"""A client of up_to_date_writers.py: copies the undo copy a sheet wrote when it opened (its
file in the program's slot folder, below TMPDIR) into the run folder as soon as it is there,
so that the copy is read as written, before anything sets the lens up again.

Usage: undo_copy_client.py <slot name> <copy's name in the run folder>
"""
import glob
import os
import shutil
import sys
import time

slot, copy = sys.argv[1], sys.argv[2]
pattern = os.path.join(os.environ["TMPDIR"], "keru-slots-*", slot + ".len")
# The program takes the lines before this client in its own time: the copy is waited for.
deadline = time.monotonic() + 50
while not glob.glob(pattern) and time.monotonic() < deadline:
    time.sleep(0.05)
found = glob.glob(pattern)
if found:
    shutil.copyfile(found[0], copy)
else:
    print(f"no undo copy {slot}.len was written")
