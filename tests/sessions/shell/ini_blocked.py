"""Puts a folder in the place of the program's INI file while it runs, as a user's other
program (or a full disk) may leave the file unwritable. It waits for the lens the session
saves first: the program has then read and written its settings at start-up."""
import os
import time

for _ in range(600):
    if os.path.exists("ready.len"):
        break
    time.sleep(0.05)
ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "Qevdon Research Corporation", "Keru", "KERUx64.ini")
os.remove(ini)
os.makedirs(ini)
