#!/usr/bin/env python3
"""A damaged private glass catalog loses no byte of a record it could not read.

Usage: damaged_private_catalog.py <kerugui>

Each row puts a private catalog in the private folder, types glass commands (private_glass
to add or replace, to delete) and reads the file back:
- a record that could not be read whole (a coefficient that is no number, a group cut short,
  line ends of either kind) is written back byte for byte as it stood, its glass named, and
  no "not read" kind (1234) or zero in its place is ever written; the glasses that read are
  kept with their values (within the writer's digits) and the new glass is found;
- a damaged glass replaced or deleted by the user goes as asked;
- a line the index cannot take as a glass (not a glass line, a line after as many glasses as
  the header gives, a file without a header) refuses the edit, naming the line, and the file
  stays as it was byte for byte;
- an empty file is no damage: the glass is added.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

HEAD = b"22.2     %d Private\n"
GOOD_A = b"AAA1       1.516800 64.17 0.00 0.0 7.1 1.000 0.00 0     0 ? ? 3 3 1.5 0.008 0.0001 0 0 0 0"
GOOD_Z = b"ZZZ1       1.691000 54.71 0.00 0.0 6.3 1.000 0.00 0     0 ? ? 3 3 1.68 0.0085 0.0001 0 0 0 0"
# A Sellmeier record whose second coefficient is no number: the rest of the line does not read.
BAD_COEFFICIENT = (b"BAD1       1.620050 36.43 2.65 1.6 7.8 1.000 0.00 0     0 ? ? 2 6 1.3975703700000000e+00 "
                   b"1.59x20140299999999e-01 1.2686542999999999e+00 9.9590614300000008e-03 5.4693175199999999e-02 "
                   b"1.1924834600000000e+02 1 6 1.0e-06 2.0e-08 0 0 0 0 1 2 0.4 0.9 0.7 0.99")
# A Schott dn/dT group that says six coefficients and holds two.
BAD_SHORT = b"BAD2       1.620050 36.43 2.65 1.6 7.8 1.000 0.00 0     0 ? ? 3 3 1.6 0.009 0.0002 1 6 1.0e-06 2.0e-08"
NOT_A_GLASS = b"this line is not a glass"

ADD = 'private_glass 0, 2, 0, "NEW1", 1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653, ' \
      '0, 0, 0, 71, 0, 0, 0, 0, 0, 0'
REPLACE_BAD = ADD.replace('"NEW1"', '"BAD1"')
DELETE_A = 'private_glass 1, 0, 0, "AAA1", ' + ", ".join(["0"] * 16)
LOOK_UP = 'glass_catalog 2, 0, 0, 0, "NEW1"'
# The added glass's Sellmeier coefficients as typed, which the look-up must print back.
ADDED = [float(w) for w in ADD.split(", ")[4:10]]


def catalog(lines, count=None, end=b"\n"):
    return HEAD % (len(lines) if count is None else count) + b"".join(line + end for line in lines)


# (what, catalog bytes, typed lines, lines kept byte for byte, glasses after, refused at line)
ROWS = [
    ("a coefficient that is no number, a glass added", catalog([GOOD_A, BAD_COEFFICIENT, GOOD_Z]), [ADD, LOOK_UP],
     [BAD_COEFFICIENT], ["AAA1", "BAD1", "NEW1", "ZZZ1"], None),
    ("two damaged records, CR LF line ends, a glass added", catalog([GOOD_A, BAD_COEFFICIENT, BAD_SHORT, GOOD_Z],
                                                                   end=b"\r\n"), [ADD, LOOK_UP],
     [BAD_COEFFICIENT + b"\r", BAD_SHORT + b"\r"], ["AAA1", "BAD1", "BAD2", "NEW1", "ZZZ1"], None),
    ("a damaged record, a good glass deleted", catalog([GOOD_A, BAD_SHORT, GOOD_Z]), [DELETE_A],
     [BAD_SHORT], ["BAD2", "ZZZ1"], None),
    ("the damaged glass replaced by the user", catalog([GOOD_A, BAD_COEFFICIENT, GOOD_Z]), [REPLACE_BAD],
     [], ["AAA1", "BAD1", "ZZZ1"], None),
    ("a line that is not a glass line", catalog([GOOD_A, NOT_A_GLASS, GOOD_Z]), [ADD], [], None, 3),
    ("a line after the glasses the header gives", catalog([GOOD_A, GOOD_Z, BAD_SHORT], count=2), [ADD], [], None,
     4),
    ("a file without a header", b"".join(line + b"\n" for line in (GOOD_A, GOOD_Z)), [ADD], [], None, 1),
    ("an empty file", b"", [ADD, LOOK_UP], [], ["NEW1"], None),
]

NUMBER = re.compile(rb"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")


def glass_lines(data):
    """The glass lines of a catalog by name (the header dropped)."""
    return {line[:10].decode("latin-1").strip(): line for line in data.split(b"\n")[1:] if line.strip()}


def values(line):
    return [float(w) for w in line.split()[1:] if NUMBER.match(w)]


def check(program, row):
    what, before, typed, kept, after, refused = row
    failures = []
    with run_session.run_folder("keru-glc-") as root:
        config = run_session.first_start_folder(program, root)
        folder = os.path.join(root, "private", "bin", "glc")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "private.glc")
        with open(path, "wb") as f:
            f.write(before)
        _, output = run_session.run_prepared(program, root, config, [line.encode() for line in typed + ["quit"]],
                                             box_answers="no")
        with open(path, "rb") as f:
            written = f.read()
    text = output.decode("utf-8", "replace")
    if refused is not None:
        if written != before:
            failures.append(f"{what}: the refused edit changed the file:\n{written!r}")
        if f"(line {refused})" not in text:
            failures.append(f"{what}: no refusal naming line {refused}: {text}")
        return failures
    for line in kept:
        if written.count(line + b"\n") != 1:
            failures.append(f"{what}: the damaged record is not kept as it stood: {line!r} in\n{written!r}")
        name = line[:10].decode().strip()
        if f"Glass {name} of the private catalog could not be read whole" not in text:
            failures.append(f"{what}: {name} kept without a word")
    lines = glass_lines(written.replace(b"\r", b""))
    if sorted(lines) != after:
        failures.append(f"{what}: glasses {sorted(lines)}, not {after}")
    if re.search(rb"(^|\s)1234(\s|$)", written):
        failures.append(f"{what}: the 'not read' kind 1234 was written:\n{written!r}")
    header = written.split(b"\n")[0]
    if header != HEAD.rstrip(b"\n") % len(lines):
        failures.append(f"{what}: header {header!r} for {len(lines)} glasses")
    for good in (GOOD_A, GOOD_Z):
        name = good[:10].decode().strip()
        if name in lines and any(abs(a - b) > 1e-9 * max(1, abs(b)) for a, b in zip(values(lines[name]), values(good))):
            failures.append(f"{what}: {name} changed its values: {lines[name]!r}")
    if LOOK_UP in typed:
        failures += looked_up(what, text, len(lines))
    return failures


def looked_up(what, text, count):
    """The look-up's output must be the added glass's record, found in the private catalog
    with its count of glasses: the "not found" message names the glass too."""
    found = text.split("> " + LOOK_UP, 1)[-1].split("\n> ", 1)[0]
    header = re.search(r"^Catalog PRIVATE: (\d+) glasses$", found, re.M)
    record = re.search(r"^ NEW1\s+Sellmeier coefficients:((\s+[-+\d.eE]+){6})\s*$", found, re.M)
    coefficients = [float(w) for w in record.group(1).split()] if record else []
    if not header or int(header.group(1)) != count or not record or \
            any(abs(a - b) > 1e-6 * max(1.0, abs(b)) for a, b in zip(coefficients, ADDED)):
        return [f"{what}: the look-up does not give the added glass among {count}: {found!r}"]
    return []


def main():
    return run_session.run_rows(ROWS, check)


if __name__ == "__main__":
    sys.exit(main())
