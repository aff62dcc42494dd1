"""Puts a folder in the place of the program's INI file while it runs, as a user's other
program (or a full disk) may leave the file unwritable."""
import os

ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "Qevdon Research Corporation", "Keru", "KERUx64.ini")
os.remove(ini)
os.makedirs(ini)
