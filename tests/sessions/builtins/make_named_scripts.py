"""Script files of the user's own under hostile names, each with a section "hello" that
says which file it is in."""
import os

os.makedirs("private/scp", exist_ok=True)
os.makedirs("private/other", exist_ok=True)
for name in ['q"x', "sp ace", "-lead", "semi;colon", "../other/up"]:
    with open("private/scp/" + name + ".scp", "w") as f:
        f.write('Named %s.\n\n*hello\nmessage_line "in %s";\n' % (name, name.replace('"', '\\"')))
