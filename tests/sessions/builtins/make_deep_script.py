"""Writes a script file of the user's whose sections nest deeper than any real line."""
import os

os.makedirs("private/scp", exist_ok=True)
with open("private/scp/deep.scp", "w") as f:
    f.write("*calls\nprt " + "sqrt(" * 1000 + "16" + ")" * 1000 + "\n\n")
    f.write("*parens\nprt " + "(" * 3000 + "2" + ")" * 3000 + "\n\n")
    f.write("*fine\nprt " + "sqrt(" * 2 + "16" + ")" * 2 + "\n")
