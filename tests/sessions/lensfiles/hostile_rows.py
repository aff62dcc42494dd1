"""Writes the files of a hostile lens sender into the run folder: four victims, and lens
files whose rows would delete them, with the run folder's absolute paths."""
import os

root = os.getcwd()
for name in ("victim1.txt", "victim2.txt", "victim3.txt", "victim4.txt"):
    with open(name, "w") as f:
        f.write("precious\n")
head = '// KERU 22.2.0.1 0 0 0\nLEN NEW "hostile" 0 2\nNXT\nRD 40.0\n'
tail = "NXT\nEND  2\n"
rows = {
    "after_semicolon.len": f'TH 5; file_delete lens current . "{root}/victim1.txt"\n',
    "call_in_argument.len": f'TH file_remove("{root}/victim2.txt")\n',
    "shell_after_semicolon.len": f'TH 40.0; run_shell_command "rm {root}/victim3.txt", 5\n',
    "call_in_text.len": f'DES file_remove("{root}/victim4.txt")\n',
}
for name, row in rows.items():
    with open(name, "w") as f:
        f.write(head + row + tail)
