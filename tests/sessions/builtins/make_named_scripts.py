"""Script files of the user's own under hostile names, each with a section "hello" that
says which file it is in, and one whose section holds a zero byte on the file's fifth line."""
import os

os.makedirs("private/scp", exist_ok=True)
os.makedirs("private/other", exist_ok=True)
for name in ['q"x', "sp ace", "-lead", "semi;colon", "../other/up"]:
    with open("private/scp/" + name + ".scp", "w") as f:
        f.write('Named %s.\n\n*hello\nmessage_line "in %s";\n' % (name, name.replace('"', '\\"')))
with open("private/scp/nul.scp", "wb") as f:
    f.write(b'A zero byte.\n\n*run\nmessage_line "one";\nmessage_line "two"; \0 message_line "three";\nmessage_line "four";\n')
