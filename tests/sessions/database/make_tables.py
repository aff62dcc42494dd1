"""Writes the tables the session opens: one whose last line has no line end, a one-line
text to import without a line end, one with a row more than a table holds, and tables cut
by a full disk or a bad copy inside a row, before a row's last number and inside the
headings."""
with open("no_line_end.cdb", "w") as f:
    f.write(",=......cdb0%-8s%5d\n,,,,,,,,,,,\nName,Count\nA,1\nB,2")
with open("one_line.txt", "w") as f:
    f.write("Name,Focal")
with open("long.cdb", "w") as f:
    f.write(",=......cdb0%5d\n,,,,,,,,,,,\nN\n")
    f.write("1\n" * 32768)
head = ",=......cdb0%-8s%5d\n,,,,,,,,,,,\n"
for name, text in (("cut_in_row.cdb", head + "Name,Count\nA,1\nBx"), ("cut_before_number.cdb", head + "Name,Count\nA,1\nB,"),
                   ("cut_in_headings.cdb", head + "Na")):
    with open(name, "w") as f:
        f.write(text)
