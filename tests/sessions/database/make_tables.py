"""Writes the tables the session opens: one whose last line has no line end, a one-line
text to import without a line end, and one with a row more than a table holds."""
with open("no_line_end.cdb", "w") as f:
    f.write(",=......cdb0%-8s%5d\n,,,,,,,,,,,\nName,Count\nA,1\nB,2")
with open("one_line.txt", "w") as f:
    f.write("Name,Focal")
with open("long.cdb", "w") as f:
    f.write(",=......cdb0%5d\n,,,,,,,,,,,\nN\n")
    f.write("1\n" * 32768)
