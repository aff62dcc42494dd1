"""What the program printed, read back by the checks that compare its figures: the output of
each typed line, and the figures of one printed line."""
import re

FIGURE = re.compile(r"--|[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?")


def blocks(output):
    """Each typed line (its "> " echo) with the lines printed after it, in order."""
    found = []
    for line in output.splitlines():
        if line.startswith("> "):
            found.append((line[2:], []))
        elif found:
            found[-1][1].append(line)
    return found


def numbers(line):
    """The figures of a line, a column shown as "--" taken as 0."""
    return [0.0 if w == "--" else float(w) for w in line.split() if FIGURE.fullmatch(w)]
