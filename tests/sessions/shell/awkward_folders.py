"""Makes, in the run folder, the folders and links that `cd` must refuse with a reason: a link
that points at itself (a loop), a link whose target is gone, and a folder nobody may enter."""
import os

os.symlink("loop", "loop")
os.symlink("gone", "dangling")
os.mkdir("shut")
os.chmod("shut", 0)
